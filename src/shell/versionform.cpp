/*
 * Defines VersionForm, which starts as null, and a constructor that only forwards its parent.
 */
#include "shell/versionform.h"

TVersionForm* VersionForm = nullptr;

TVersionForm::TVersionForm(QWidget* parent) : QDialog(parent) {}
