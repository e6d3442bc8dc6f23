#include "saved/savedlist.h"

#include "common/fileerror.h"
#include "common/text.h"
#include "saved/files/datafile.h"
#include "saved/files/gridfile.h"
#include "saved/files/phraseimport.h"
#include "saved/files/textfiles.h"
#include "saved/listsaver.h"
#include "saved/model/savedtable.h"
#include "saved/work/backgroundwork.h"
#include "settings/appglobals.h"

#include <QFileInfo>

#include <new>
#include <utility>

SavedList::SavedList(const QString& dataFile, SavedTable& table, QObject* parent)
    : QObject(parent), m_table(table), m_file(std::make_unique<DataFile>(dataFile)),
      m_saver(std::make_unique<ListSaver>(*m_file, table)),
      m_work(std::make_unique<BackgroundWork>())
{
    connect(m_saver.get(), &ListSaver::failed, this,
            [this](const QString& message) { Q_EMIT failed(message + u'.'); });
    connect(m_saver.get(), &ListSaver::saveStarted, this, &SavedList::saveStarted);
    connect(m_saver.get(), &ListSaver::saveFinished, this, &SavedList::saveFinished);
}

SavedList::~SavedList()
{
    // The saver finishes its writes as it goes, with no one left to tell.
    m_saver->disconnect();
}

void SavedList::readList()
{
    if (std::exchange(m_listAsked, true))
        return;
    m_cancellable = false;
    m_work->start<DataFile::Found>(
        [path = m_file->path()](std::stop_token stop) { return DataFile::read(path, stop); },
        [this](BackgroundWork::Outcome<DataFile::Found>& found) {
            Q_EMIT workEnded();
            QString problem;
            bool madeDefaults = false;
            try {
                DataFile::Found list = found.take();
                madeDefaults = list.missing;
                // The default list is costly to sort: only made when there
                // is no data file.
                problem = m_file->take(m_table, std::move(list), [] { return defaultSaved(); });
            } catch (const std::bad_alloc&) {
                problem = QStringLiteral("Not enough memory to read the saved searches.");
            }
            startFollowing();
            Q_EMIT listArrived();
            // A first start's defaults are in no file yet.
            if (madeDefaults)
                m_saver->changed();
            if (!problem.isEmpty())
                Q_EMIT listProblem(problem);
        });
}

void SavedList::startFollowing()
{
    m_listIn = true;
    // The file holds the list just read: from now on it follows every change
    // of the rows, written off the table's thread, so that quitting loses
    // nothing the table shows.
    connect(&m_table, &SavedTable::rowsChanged, m_saver.get(), &ListSaver::changed);
}

bool SavedList::busy() const
{
    // A list not yet asked for is still to be read.
    return !m_listAsked || m_work->busy();
}

int SavedList::progress() const
{
    return m_work->busy() ? m_work->progress().permille() : -1;
}

bool SavedList::cancellable() const
{
    // The start's list is never dropped: the table would start empty. A
    // write goes on to its end, and its failure must be told.
    return m_listIn && m_work->busy() && m_cancellable;
}

void SavedList::cancel()
{
    if (cancellable())
        m_work->cancel();
}

template <typename Result, typename Read, typename Apply>
void SavedList::run(const QString& fileName, bool cancellable, Read read, Apply apply)
{
    m_cancellable = cancellable;
    m_work->start<Result>(std::move(read), [this, fileName, apply = std::move(apply)](
                                               BackgroundWork::Outcome<Result>& outcome) {
        Q_EMIT workEnded();
        QString note;
        try {
            note = apply(outcome.take());
        } catch (const FileError& error) {
            Q_EMIT failed(error.message() + u'.');
            return;
        } catch (const std::bad_alloc&) {
            // Files are read whole before the table takes their rows: it is
            // unchanged.
            Q_EMIT failed(QStringLiteral("Not enough memory: the file is too large."));
            return;
        }
        Q_EMIT done(fileName, note);
    });
}

void SavedList::saveGrid(const QString& fileName)
{
    // Written from the rows as they are now, while the table goes on.
    auto rows = std::make_shared<const SavedTable::ShownSnapshot>(m_table.shownSnapshot());
    run<QString>(
        fileName, false,
        [rows, fileName, widths = m_table.columnWidths()](std::stop_token) {
            writeGridFile(fileName, *rows, widths);
            return countText(rows->RowCount() - 1, QStringLiteral("search"),
                             QStringLiteral("searches"));
        },
        [fileName](QString written) {
            return QStringLiteral("Saved %1 to %2").arg(written, QFileInfo(fileName).fileName());
        });
}

void SavedList::exportText(const QString& fileName)
{
    auto rows = std::make_shared<const SavedTable::ShownSnapshot>(m_table.shownSnapshot());
    run<QString>(
        fileName, false,
        [rows, fileName](std::stop_token) {
            const QStringList phrases = phrasesForExport(*rows);
            if (!phrases.isEmpty())
                writePhraseFile(fileName, phrases);
            return countText(phrases.size(), QStringLiteral("phrase"), QStringLiteral("phrases"));
        },
        [fileName](QString written) {
            return QStringLiteral("Exported %1 to %2").arg(written, QFileInfo(fileName).fileName());
        });
}

void SavedList::loadGrid(const QString& fileName)
{
    run<QList<SavedSearch>>(
        fileName, true, [fileName](std::stop_token) { return readGridFile(fileName).rows; },
        [this, fileName](QList<SavedSearch> loaded) {
            m_table.appendRows(loaded);
            return QStringLiteral("Loaded %1 from %2")
                .arg(countText(loaded.size(), QStringLiteral("search"), QStringLiteral("searches")),
                     QFileInfo(fileName).fileName());
        });
}

void SavedList::importText(const QString& fileName)
{
    // The rows are made off the table's thread too; the table takes them in
    // a moment unless it changed meanwhile, and then adds the phrases itself.
    auto growth = std::make_shared<SavedTable::Growth>(m_table.growth());
    run<PhraseImport>(
        fileName, true,
        [fileName, growth](std::stop_token stop) {
            return importPhraseFile(fileName, std::move(*growth), stop);
        },
        [this, fileName](PhraseImport imported) {
            int added = imported.growth.added();
            if (!m_table.takeGrowth(std::move(imported.growth)))
                added = m_table.appendNewPhrases(imported.phrases);
            letGoInBackground(std::move(imported.phrases));
            return QStringLiteral("Imported %1 from %2")
                .arg(countText(added, QStringLiteral("new phrase"), QStringLiteral("new phrases")),
                     QFileInfo(fileName).fileName());
        });
}

QString SavedList::unsavedChanges() const
{
    // A write under way that has not failed is no problem: finishSaving()
    // waits for it.
    return m_saver->pending() ? m_saver->lastError() : QString();
}

void SavedList::finishSaving()
{
    m_saver->finish();
}
