#pragma once

#include "search/addressrulebook.h"
#include "search/browserlaunch.h"
#include "search/openoptions.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The Options window: which browser opens the addresses and how, whether
// searches are kept, and the form of the addresses. Ok writes them to the
// settings file.
class TOptionsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOptionsForm(QWidget* parent = nullptr);

    // Shows the options, with the browsers installed now and the address
    // forms of the last setRuleBook() to choose from.
    void openWith(const OpenOptions& options);

    // The address forms to choose from; the choice shown stays as it is.
    void setRuleBook(const AddressRuleBook& book);

    // What the window shows.
    OpenOptions options() const;

Q_SIGNALS:
    // Ok: the options were written to the settings file.
    void optionsChanged(const OpenOptions& options);
    // The user asks whether the maker publishes new address rules; the
    // answer comes back through takeFetchedRules().
    void newRulesRequested();
    // Address rules were written to the user's folder.
    void ruleSetsWritten();

public Q_SLOTS:
    void accept() override;
    // The outcome of newRulesRequested(): reached is false when the server
    // could not be asked or gave no usable answer; otherwise body holds the
    // published file. The user sees what it would change and decides.
    void takeFetchedRules(bool reached, const QByteArray& body);

private:
    void updateEnabled();
    // Why the chosen browser cannot open addresses; empty when it can.
    QString browserProblem() const;
    void fillRuleSets(const QString& current);
    void showRuleProblem();

    QComboBox* BrowserCombo;
    QLineEdit* CommandEdit;
    QLabel* BrowserProblemLabel;
    QCheckBox* PrivateCB;
    QLabel* ProfileLabel;
    QLineEdit* ProfileEdit;
    QSpinBox* PauseSpin;
    QSpinBox* AskSpin;
    QCheckBox* KeepHistoryCB;
    QComboBox* RulesCombo;
    QLabel* RulesProblemLabel;
    QPushButton* NewRulesBtn;
    QList<DesktopBrowser> m_browsers;
    AddressRuleBook m_book;
};
