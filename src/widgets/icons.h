#pragma once

#include <QIcon>

// The program's icons: Adwaita symbolic icons shipped in the resources, and the
// maker's logo, drawn here.
enum class AppIcon
{
    Close,
    About,
    Help,
    Check,
    Copy,
    Delete,
    Clear,
    Save,
    Open,
    Folder,
    Defaults,
    Search,
    Home,
    History,
    Options,
    Program
};

QIcon appIcon(AppIcon id);

// The green check mark of the buttons that open the saved searches.
QIcon greenCheckIcon();

QIcon makerLogo();
