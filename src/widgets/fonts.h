#pragma once

#include <QFont>

#include <thread>

// The windows' type: Verdana at a size in device-independent pixels; where
// Verdana is missing the system substitutes a similar sans-serif face.
QFont designFont(int pixelSize, bool bold = false);

// Looks the windows' type up once, on a thread of its own. The first lookup
// reads fontconfig's settings and font caches: at start that took the main
// window's creation several milliseconds, while made before the QApplication
// it runs as Qt connects to the display. Fontconfig may be used from any
// thread; this thread touches nothing of Qt's.
class FontLookupWarmUp
{
public:
    FontLookupWarmUp();
    ~FontLookupWarmUp();
    FontLookupWarmUp(const FontLookupWarmUp&) = delete;
    FontLookupWarmUp& operator=(const FontLookupWarmUp&) = delete;

    // Returns once the lookup is done.
    void wait();

private:
    std::thread m_thread;
};
