#include "widgets/donenote.h"

#include <QStatusBar>
#include <QToolTip>

void showDoneNote(QStatusBar* bar, const QString& text)
{
    bar->showMessage(text, kDoneNoteMs);
}

void showDoneNote(QWidget* control, const QString& text)
{
    const QPoint at = control->mapToGlobal(QPoint(control->width() / 2, control->height()));
    QToolTip::showText(at, text, control, QRect(), kDoneNoteMs);
}
