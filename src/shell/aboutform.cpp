/*
 * A dialog with no contents of its own, and its global pointer.
 */
#include "shell/aboutform.h"

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {}
