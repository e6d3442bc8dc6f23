#pragma once

#include <QString>

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString readText() const = 0;
};

// Installs the implementation used from now on; nullptr means no clipboard,
// and copying does nothing.
void installClipboard(Clipboard* clipboard);

// Puts s, trimmed, on the clipboard in place of what it held.
void CopyToClip(const QString& s);

// The text the clipboard holds; empty when it holds none or there is no clipboard.
QString clipboardText();
