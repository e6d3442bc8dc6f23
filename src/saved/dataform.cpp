/*
 * Defines the two globals and builds the dialog with WordEdit.
 */
#include "saved/dataform.h"

#include <QLineEdit>

QString whichButton;
TDataForm* DataForm = nullptr;

TDataForm::TDataForm(QWidget* parent) : QDialog(parent), WordEdit(new QLineEdit(this)) {}
