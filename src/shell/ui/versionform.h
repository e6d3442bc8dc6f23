#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The notice that a newer version is available. The version check opens it;
// its link opens the download page and ends the program.
class TVersionForm : public QDialog
{
    Q_OBJECT

public:
    explicit TVersionForm(QWidget* parent = nullptr);

public Q_SLOTS:
    void LinkLabelClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();

    QLabel* TMSFMXHTMLText1 = nullptr; // the heading, "New Software Version Available"
    QLabel* TMSFMXHTMLText2 = nullptr; // the explanation above the versions
    QLabel* InstalledLabel = nullptr;
    QLabel* AvailableLabel = nullptr;
    QLabel* LinkLabel = nullptr;
    QPushButton* Button1 = nullptr; // "Close"
};
