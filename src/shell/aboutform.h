/*
 * Declares a bare dialog and the pointer through which it's shared.
 */
#pragma once

#include <QDialog>

class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);
};

extern TAboutForm* AboutForm;
