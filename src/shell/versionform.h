#pragma once

#include <QDialog>

// The notice that a newer version is available.
class TVersionForm : public QDialog
{
    Q_OBJECT

public:
    explicit TVersionForm(QWidget* parent = nullptr);
};

extern TVersionForm* VersionForm;
