#pragma once

#include <QString>

// A folder whose files the program may take as the user's own: the user (or
// root) owns it and no one else may write there, so no one else can put a
// list, settings or code in it.
bool isTrustedFolder(const QString& folder);

// A file the program may run as code or take as the user's own: a regular
// file (after links), owned by the user or root, that no one else may write,
// in a trusted folder.
bool isTrustedFile(const QString& file);
