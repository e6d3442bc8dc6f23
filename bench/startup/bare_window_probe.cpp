// The yardstick for the start-up probe: a bare Qt window of the main window's
// size, shown and closed the same way. Plain, it quits at its first idle,
// before its first paint; --until-painted quits at the first idle after its
// first paint, the point the program's --until-painted run stops at. Each
// prints the time it took to the point where it quits (probeclock.h).

#include "probeclock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

class PaintedWindow : public QWidget
{
public:
    explicit PaintedWindow(bool quitAfterPaint) : m_quitAfterPaint(quitAfterPaint) {}

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint && m_quitAfterPaint) {
            m_quitAfterPaint = false;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return handled;
    }

private:
    bool m_quitAfterPaint;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ReportTimeAtQuit();
    const bool untilPainted = argc > 1 && std::strcmp(argv[1], "--until-painted") == 0;
    PaintedWindow window(untilPainted);
    window.setFixedSize(319, 551);
    window.show();
    if (!untilPainted)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
