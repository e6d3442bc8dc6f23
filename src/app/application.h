#pragma once

#include <functional>

// The desktop program from start to end: Qt, the platform seams, the four
// windows, the event loop. beforeShow runs once the windows exist and before
// the main window is shown (the start-up probe points the version check
// elsewhere there); with quitWhenIdle the loop ends as soon as it is first idle.
int runTorvane(int argc, char* argv[], const std::function<void()>& beforeShow = {},
               bool quitWhenIdle = false);
