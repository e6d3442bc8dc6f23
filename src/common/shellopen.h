#pragma once

#include <QString>
#include <QUrl>

// Handing a web address or a folder to the desktop. Results are never looked
// at: a page or folder that fails to open is not reported.

class Opener
{
public:
    virtual ~Opener() = default;
    // Passes target, an address as openableUrl() takes it, to the program
    // the desktop associates with it.
    virtual void open(const QString& target) = 0;
};

// Hands addresses to xdg-open, as the desktop's own launchers do, for a
// program without a GUI of its own. Results are not looked at.
class XdgOpener final : public Opener
{
public:
    void open(const QString& target) override;
};

// Installs the implementation used from now on; nullptr restores the default,
// which opens nothing.
void installOpener(Opener* opener);

// What the desktop may be asked to open: an https address with a host, or the
// file address of an absolute path. Anything else (a bare name, a relative
// path, another scheme) gives an invalid URL. Nothing is looked up on disk, so
// a phrase can never turn into a local file.
QUrl openableUrl(const QString& target);

// Opens an existing folder in the file manager, as the file address of its
// absolute path; anything else is not opened.
void ShellOpen(const QString& FileName);

// Opens a web address in the default browser: https addresses only.
void ShowWebpage(const QString& curl);

class TMisc
{
public:
    // Hands sCommand on when openableUrl() takes it.
    static void Open(const QString& sCommand);
};
