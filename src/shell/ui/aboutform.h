#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About window: product picture, version, maker, links to the maker's
// sites and to the icon set, Resources and Close. It has no frame.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);

public Q_SLOTS:
    void Button1Click();
    void Button2Click();
    void OnAnchorClick(const QString& anchor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    QLabel* Image1 = nullptr; // the product picture
    QLabel* Label1 = nullptr; // "Software Title: Torvane"
    QLabel* VersionLabel = nullptr;
    QLabel* TMSFMXHTMLText1 = nullptr; // the maker's line
    // The five links: three products, the maker's home page, the icon set.
    QLabel* TMSFMXHTMLText2 = nullptr;
    QLabel* TMSFMXHTMLText3 = nullptr;
    QLabel* TMSFMXHTMLText4 = nullptr;
    QLabel* TMSFMXHTMLText5 = nullptr;
    QLabel* TMSFMXHTMLText6 = nullptr; // the icons' licence line
    QLabel* TMSFMXHTMLText7 = nullptr;
    QPushButton* Button1 = nullptr; // "Resources"
    QPushButton* Button2 = nullptr; // "Close"
};
