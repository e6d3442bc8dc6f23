#pragma once

#include "widgets/spelledit.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

// Types text into a window's field and returns the words marked once the
// check is done; nothing for a field without spell checking.
inline QStringList markedAfterTyping(QLineEdit* edit, const QString& text)
{
    QTest::keyClicks(edit, text);
    auto* spelling = qobject_cast<TSpellEdit*>(edit);
    if (!spelling)
        return {};
    if (!QTest::qWaitFor([spelling] { return !spelling->spellCheckPending(); }, 10000))
        return {QStringLiteral("(the check never finished)")};
    QStringList found;
    for (const Misspelling& mark : spelling->misspellings())
        found << mark.word;
    return found;
}
