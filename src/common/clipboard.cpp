/*
 * Passes copying and reading on to one installed clipboard object, which is held but not owned.
 */
#include "common/clipboard.h"

#include "common/text.h"

namespace {
Clipboard* current = nullptr;
}

void installClipboard(Clipboard* clipboard)
{
    current = clipboard;
}

void CopyToClip(const QString& s)
{
    if (!current)
        return;
    current->setText(Trim(s));
}

QString clipboardText()
{
    return current ? current->readText() : QString();
}
