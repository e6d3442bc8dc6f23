#pragma once

#include <QString>

// A folder whose files the program may take as the user's own: the user (or
// root) owns it and no one else may write there, so no one else can put a
// list, settings or code in it.
bool isTrustedFolder(const QString& folder);
