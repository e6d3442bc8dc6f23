#pragma once

#include "search/addressrulebook.h"
#include "search/openoptions.h"
#include "search/searchrecord.h"
#include "search/searchrequest.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class AddressOpener;

// The most addresses one run opens: more would be composed only to be held.
inline constexpr qint64 kMostAddressesOpened = 10000;

// Runs the searches of the windows: the warnings, the question before many
// addresses, opening them with the chosen browser in order, and the record in
// the search history. With the default options and no history file it opens
// the default browser and keeps nothing.
class SearchRunner : public QObject
{
    Q_OBJECT

public:
    explicit SearchRunner(QObject* parent = nullptr);

    const OpenOptions& options() const { return m_options; }
    void setOptions(const OpenOptions& options) { m_options = options; }

    // Where runs are recorded; empty keeps none.
    void setHistoryFile(const QString& path) { m_historyFile = path; }

    // The folder of the user's own address forms, read anew for every search
    // so that a file added or mended meanwhile counts; empty: the built-in
    // forms alone.
    void setRulesFolder(const QString& folder) { m_rulesFolder = folder; }
    AddressRuleBook ruleBook() const { return AddressRuleBook::load(m_rulesFolder); }

    // A search of the main window, run at now: the phrase warning, the
    // post-type warning, the question before many addresses, then the
    // addresses opened and the run recorded.
    void run(const SearchRequest& request, const QDateTime& now);

    // A recorded search run again: exactly its addresses, recorded as a new
    // run at now.
    void runAgain(const SearchRecord& record, const QDateTime& now);
    // Recorded searches run again as one run: every address of each in the
    // order given, one question for them all, each recorded anew at now.
    // Their addresses are counted before any is composed.
    void runAgain(const QList<SearchRecord>& records, const QDateTime& now);

    // Puts the addresses on the clipboard, CR LF between them, after the same
    // warnings as a search. Not a run: nothing is opened or recorded. Returns
    // how many were copied; 0 when a warning stopped the copy.
    qint64 copyAddresses(const SearchRequest& request, QDate today);

    // Searches each phrase as the first phrase of request, in order: one run
    // and one record per phrase, recorded together.
    void runList(const SearchRequest& request, const QStringList& phrases, const QDateTime& now);
    // The addresses of every phrase, on the clipboard in order; returns how
    // many, as copyAddresses() does.
    qint64 copyListAddresses(const SearchRequest& request, const QStringList& phrases, QDate today);

    // Ends a paced run; the addresses not yet opened are not opened.
    void stop();
    bool isOpening() const { return !m_opener.isNull(); }

Q_SIGNALS:
    void openingProgress(int opened, int total);
    void openingFinished();
    // The chosen browser could not be started; the error box has been shown.
    void browserFailed();
    // A run was added to the history.
    void recorded();

private:
    // The form Options name, or nothing after the warning that it is gone.
    std::optional<AddressRules> chosenRules() const;
    // Whether count addresses may be opened: not beyond what can be held,
    // and above the limit of the options only when the user agrees. what
    // names the search and its verb ("This search opens").
    bool mayOpen(const QString& what, qint64 count) const;
    void open(const QList<SearchRecord>& records, const QStringList& addresses);

    // A list run checked and counted, its addresses not yet composed.
    struct ListRun
    {
        AddressRules rules;
        QList<SearchRecord> records; // one a phrase
        qint64 count = 0;            // the addresses of them all
    };
    // Nothing after a warning.
    std::optional<ListRun> listRun(const SearchRequest& request, const QStringList& phrases,
                                   const QDateTime& now) const;
    static QStringList addressesOf(const ListRun& run);

    OpenOptions m_options;
    QString m_historyFile;
    QString m_rulesFolder;
    QPointer<AddressOpener> m_opener;
};

// Runs one search the way the main window does with the default options:
// the phrase warning, then every address handed to the browser in table
// order, then the post-type warning when nothing was opened.
void runSearch(const SearchRequest& request, QDate today);
