#include "common/messages.h"

#include <cstdio>

namespace {

class StderrMessages final : public MessageBoxes
{
public:
    void show(MessageKind, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    bool confirm(const QString& text, DefaultAnswer) override
    {
        show(MessageKind::Confirmation, text);
        return false;
    }
};

StderrMessages fallback;
MessageBoxes* current = &fallback;

} // namespace

void installMessageBoxes(MessageBoxes* boxes)
{
    // The pointer is borrowed: an installed object must stay alive until another, or nullptr,
    // takes its place.
    current = boxes ? boxes : &fallback;
}

void ShowWarningMessage(const QString& s)
{
    current->show(MessageKind::Warning, s);
}

void ShowErrorMessage(const QString& s)
{
    current->show(MessageKind::Error, s);
}

void ShowInfoMessage(const QString& s)
{
    current->show(MessageKind::Information, s);
}

bool ConfirmMessage(const QString& m, DefaultAnswer defaultAnswer)
{
    return current->confirm(m, defaultAnswer);
}
