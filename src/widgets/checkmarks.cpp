/*
 * Turns the ticks of either control into text and back. Saving identifies the control by its
 * runtime type and writes the text under its object name; restoring walks the tokens, using each
 * token's position as the item index.
 */
#include "widgets/checkmarks.h"

#include "common/settingsstore.h"
#include "common/text.h"
#include "widgets/checkgroup.h"
#include "widgets/checkgrouppicker.h"

namespace {

// The two controls seen through what the routines need of them.
template <typename Control> QString checkText(const Control& control)
{
    QString text;
    for (int i = 0; i < control.count(); ++i)
        text += control.isChecked(i) ? QStringLiteral("1,") : QStringLiteral("0,");
    return text;
}

// The count check drops tokens beyond the last item. A null or foreign object fails both casts and
// nothing happens.
void setTick(QObject* Sender, int index, bool checked)
{
    if (auto* group = qobject_cast<TCheckGroup*>(Sender)) {
        if (index < group->count())
            group->setChecked(index, checked);
    } else if (auto* picker = qobject_cast<TCheckGroupPicker*>(Sender)) {
        if (index < picker->count())
            picker->setChecked(index, checked);
    }
}

} // namespace

void SaveCheckmarksToINI(QObject* Sender, const SettingsStore& SoftIniFile)
{
    QString text;
    QString key;
    if (const auto* group = qobject_cast<TCheckGroup*>(Sender)) {
        key = group->objectName();
        text = checkText(*group);
    } else if (const auto* picker = qobject_cast<TCheckGroupPicker*>(Sender)) {
        key = picker->objectName();
        text = checkText(*picker);
    }
    // The key is also still empty when Sender is neither control, so this one test covers that
    // case too.
    if (key.isEmpty())
        return;
    SoftIniFile.WriteString(QStringView(kSettingsSection).toString(), key, text);
}

void SetCheckmarksFromString(QObject* Sender, const QString& checks)
{
    const QString text = Trim(checks);
    qsizetype from = 0;
    for (int index = 0;; ++index) {
        const qsizetype comma = text.indexOf(u',', from);
        if (comma < 0)
            break;
        // Tokens are compared whole: "1,x,0," ticks item 0, leaves item 1 and clears item 2. An
        // empty token or one with a blank inside also leaves its item alone, but still uses up an
        // index.
        const QStringView token = QStringView(text).sliced(from, comma - from);
        if (token == u"1")
            setTick(Sender, index, true);
        else if (token == u"0")
            setTick(Sender, index, false);
        from = comma + 1;
    }
}
