#pragma once

#include <QString>

// Handing a web address or a folder to the desktop. Results are never looked
// at: a page or folder that fails to open is not reported.

class Opener
{
public:
    virtual ~Opener() = default;
    // Passes target unchanged to the program the desktop associates with it.
    virtual void open(const QString& target) = 0;
};

// Installs the implementation used from now on; nullptr restores the default,
// which opens nothing.
void installOpener(Opener* opener);

// Opens a file or folder with its associated program (a folder in the file manager).
void ShellOpen(const QString& FileName);

// Opens a web address in the default browser.
void ShowWebpage(const QString& curl);

class TMisc
{
public:
    static void Open(const QString& sCommand);
};
