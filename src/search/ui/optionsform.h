#pragma once

#include "search/browserlaunch.h"
#include "search/openoptions.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The Options window: which browser opens the addresses and how, and
// whether searches are kept. Ok writes them to the settings file.
class TOptionsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOptionsForm(QWidget* parent = nullptr);

    // Shows the options, with the browsers installed now to choose from.
    void openWith(const OpenOptions& options);

    // What the window shows.
    OpenOptions options() const;

Q_SIGNALS:
    // Ok: the options were written to the settings file.
    void optionsChanged(const OpenOptions& options);

public Q_SLOTS:
    void accept() override;

private:
    void updateEnabled();

    QComboBox* BrowserCombo;
    QLineEdit* CommandEdit;
    QCheckBox* PrivateCB;
    QLabel* ProfileLabel;
    QLineEdit* ProfileEdit;
    QSpinBox* PauseSpin;
    QSpinBox* AskSpin;
    QCheckBox* KeepHistoryCB;
    QList<DesktopBrowser> m_browsers;
};
