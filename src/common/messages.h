#pragma once

#include <QString>

// The program's message boxes. Every window reports through these four routines;
// which implementation shows them is set once at start (the desktop program
// installs modal Qt boxes, tests install a recorder).

enum class MessageKind
{
    Warning,
    Error,
    Information,
    Confirmation
};

// Which answer of a question Enter gives. A question whose Yes deletes data
// has No as its default, so that a reflexive Enter keeps the data.
enum class DefaultAnswer
{
    Yes,
    No
};

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Shows a box with one OK button and returns when it is closed.
    virtual void show(MessageKind kind, const QString& text) = 0;
    // Shows a Yes/No question with the default answer focused; true only for Yes.
    virtual bool confirm(const QString& text, DefaultAnswer defaultAnswer) = 0;
};

// Installs the implementation used from now on; nullptr restores the default,
// which writes the text to standard error and answers No.
void installMessageBoxes(MessageBoxes* boxes);

void ShowWarningMessage(const QString& s);
void ShowErrorMessage(const QString& s);
void ShowInfoMessage(const QString& s);
bool ConfirmMessage(const QString& m, DefaultAnswer defaultAnswer = DefaultAnswer::Yes);
