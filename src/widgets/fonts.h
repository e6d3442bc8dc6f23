#pragma once

#include <QFont>

#include <future>
#include <thread>

// The windows' type: Verdana at a size in device-independent pixels; where
// Verdana is missing the system substitutes a similar sans-serif face.
QFont designFont(int pixelSize, bool bold = false);

// Looks the windows' type up on a thread of its own while the main thread
// goes on. Before the QApplication exists it reads fontconfig's settings and
// font caches, as Qt connects to the display; once told the application is
// there, it fills Qt's font database, which every thread shares, and the
// type's fallback families. Qt keeps each face per thread, so the main thread
// still opens the face it draws with: what it is spared is the rest, some
// milliseconds of the main window's first text field.
class FontLookupWarmUp
{
public:
    FontLookupWarmUp();
    ~FontLookupWarmUp();
    FontLookupWarmUp(const FontLookupWarmUp&) = delete;
    FontLookupWarmUp& operator=(const FontLookupWarmUp&) = delete;

    // Lets the thread go on to Qt's font database. The QGuiApplication must
    // outlive the thread: wait() before it goes.
    void applicationReady();
    // Returns once the thread is done; a thread never told the application
    // is there stops after fontconfig.
    void wait();

private:
    std::promise<bool> m_applicationReady;
    bool m_told = false;
    std::thread m_thread;
};
