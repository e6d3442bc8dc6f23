/*
 * Pairs a fresh Enter press with the release that follows it, by remembering between calls which
 * object took the press.
 */
#include "widgets/enterkey.h"

#include <QKeyEvent>

bool EnterRelease::completes(const QObject* watched, const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat())
        return false;
    if (event->type() == QEvent::KeyPress) {
        m_pressedIn = watched;
        return false;
    }
    if (m_pressedIn != watched)
        return false;
    // Forgotten once used, so one press completes at most once.
    m_pressedIn = nullptr;
    return true;
}
