#pragma once

#include <QDialog>

class QLineEdit;

// Which main-window field opened the saved searches: "SEARCH" or "SITE".
extern QString whichButton;

class TDataForm : public QDialog
{
    Q_OBJECT

public:
    explicit TDataForm(QWidget* parent = nullptr);

    QLineEdit* WordEdit = nullptr;

Q_SIGNALS:
    // Ok hands the phrase back to the main-window field named by which.
    void phraseChosen(const QString& which, const QString& phrase);
};

extern TDataForm* DataForm;
