#include "common/shellopen.h"

namespace {

class NoOpener final : public Opener
{
public:
    void open(const QString&) override {}
};

NoOpener fallback;
Opener* current = &fallback;

} // namespace

void installOpener(Opener* opener)
{
    current = opener ? opener : &fallback;
}

void ShellOpen(const QString& FileName)
{
    current->open(FileName);
}

void TMisc::Open(const QString& sCommand)
{
    current->open(sCommand);
}

void ShowWebpage(const QString& curl)
{
    TMisc::Open(curl);
}
