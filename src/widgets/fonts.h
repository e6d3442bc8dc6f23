#pragma once

#include <QFont>

#include <memory>

class QThread;

// The windows' type: Verdana at a size in device-independent pixels; where
// Verdana is missing the system substitutes a similar sans-serif face.
QFont designFont(int pixelSize, bool bold = false);

// Looks the windows' type up on threads of their own while the main thread
// goes on. Before the QApplication exists one reads fontconfig's settings and
// font caches, as Qt connects to the display; once told the application is
// there, another fills Qt's font database, which every thread shares, and the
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

    // Goes on to Qt's font database, on a second thread. The QGuiApplication
    // must outlive it: wait() before the application goes.
    void applicationReady();
    // Returns once both threads are done.
    void wait();

private:
    std::unique_ptr<QThread> m_fontconfig;
    std::unique_ptr<QThread> m_qt;
};
