#include "common/shellopen.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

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

QUrl openableUrl(const QString& target)
{
    const QUrl url(target, QUrl::TolerantMode);
    if (!url.isValid())
        return {};
    if (url.scheme() == u"https" && !url.host().isEmpty())
        return url;
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isAbsolute())
        return url;
    return {};
}

void ShellOpen(const QString& FileName)
{
    const QFileInfo folder(FileName);
    if (FileName.isEmpty() || !folder.isAbsolute() || !folder.isDir())
        return;
    TMisc::Open(QUrl::fromLocalFile(QDir::cleanPath(folder.absoluteFilePath())).toString());
}

void TMisc::Open(const QString& sCommand)
{
    if (openableUrl(sCommand).isValid())
        current->open(sCommand);
}

void ShowWebpage(const QString& curl)
{
    if (openableUrl(curl).scheme() == u"https")
        TMisc::Open(curl);
}

void XdgOpener::open(const QString& target)
{
    const QUrl url = openableUrl(target);
    if (url.isValid())
        QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}
