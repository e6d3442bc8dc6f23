#pragma once

#include "common/clipboard.h"
#include "common/messages.h"
#include "common/shellopen.h"

#include <QMessageBox>

// The production implementations of the platform seams.

// A modal box titled by its kind, with OK, or Yes and No for a question,
// defaultAnswer's button focused.
QMessageBox* createMessageBox(MessageKind kind, const QString& text, QWidget* parent = nullptr,
                              DefaultAnswer defaultAnswer = DefaultAnswer::Yes);

class QtMessageBoxes final : public MessageBoxes
{
public:
    void show(MessageKind kind, const QString& text) override;
    bool confirm(const QString& text, DefaultAnswer defaultAnswer) override;
};

// Hands addresses and folders to the desktop's opener; no shell is involved.
class QtOpener final : public Opener
{
public:
    void open(const QString& target) override;
};

class QtClipboard final : public Clipboard
{
public:
    void setText(const QString& text) override;
    QString readText() const override;
};
