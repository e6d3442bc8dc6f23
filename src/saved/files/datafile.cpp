/*
 * Loads the saved searches at start and writes them back, without letting a save replace a file
 * that could not be read. Loading has two steps: read() touches no member, so a worker can run it,
 * and take() then hands its result to the table and notes in m_mustMoveAside whether the
 * unreadable file still sits at the path. Both save() overloads first pass through clearTheWay(),
 * which retries the rename while that flag is set.
 */
#include "saved/files/datafile.h"

#include "common/fileerror.h"
#include "saved/files/contentreader.h"
#include "saved/files/gridfile.h"
#include "saved/files/snapshotwriter.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"

#include <QDir>
#include <QFileInfo>

#include <new>
#include <utility>

DataFile::DataFile(QString path) : m_path(std::move(path)) {}

QString DataFile::moveAside(const QString& path)
{
    const QFileInfo info(path);
    const QString stem = info.dir().filePath(info.completeBaseName());
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // For "data.txt" the names tried are "data (unreadable).txt", then "data (unreadable 2).txt",
    // up to 999.
    for (int n = 1; n < 1000; ++n) {
        const QString label =
            n == 1 ? QStringLiteral(" (unreadable)") : QStringLiteral(" (unreadable %1)").arg(n);
        const QString target = stem + label + suffix;
        // exists() follows links and is false for a dangling one, so the link test keeps that name
        // counted as taken.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        return QDir().rename(path, target) ? target : QString();
    }
    return {};
}

QString DataFile::moveAside()
{
    const QString target = moveAside(m_path);
    if (!target.isEmpty())
        m_mustMoveAside = false;
    return target;
}

DataFile::Found DataFile::read(const QString& path, std::stop_token stop)
{
    Found found;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        found.missing = true;
        return found;
    }
    // ReadStopped matches neither handler, so a read told to stop leaves here before the rename
    // below and the file keeps its name.
    try {
        found.content.emplace(readSavedContent(path, stop));
        return found;
    } catch (const FileError& error) {
        found.problem = error.message();
    } catch (const std::bad_alloc&) {
        found.content.reset();
        found.problem = describeFileProblem(
            "Cannot open file", path, QStringLiteral("Not enough memory: the file is too large"));
    }
    const QString aside = moveAside(path);
    found.leftInPlace = aside.isEmpty();
    if (aside.isEmpty())
        found.problem += QStringLiteral(". The saved searches start empty; the file is left as "
                                        "it is and nothing will be saved over it.");
    else
        found.problem += QStringLiteral(". The saved searches start empty; the file was kept as ") +
                         aside + u'.';
    return found;
}

QString DataFile::take(SavedTable& table, Found&& found,
                       const std::function<QStringList()>& defaults)
{
    if (found.content) {
        table.adopt(std::move(*found.content));
        return {};
    }
    if (found.missing) {
        table.appendDefaults(defaults());
        return {};
    }
    m_mustMoveAside = found.leftInPlace;
    return found.problem;
}

QString DataFile::load(SavedTable& table, const std::function<QStringList()>& defaults)
{
    Found found = read(m_path);
    // Noted before found is moved from; only a missing file leads to the write below.
    const bool missing = found.missing;
    const QString problem = take(table, std::move(found), defaults);
    if (!missing)
        return problem;
    // If this write fails, the table still holds the defaults and only the message goes back.
    try {
        save(table);
    } catch (const FileError& error) {
        return error.message() + u'.';
    }
    return {};
}

void DataFile::clearTheWay()
{
    // A successful rename clears the flag, so later saves skip this step.
    if (m_mustMoveAside && moveAside().isEmpty())
        throw FileError(describeFileProblem(
            "Cannot create file", m_path,
            QStringLiteral("The unreadable file there could not be moved aside")));
}

void DataFile::save(const SavedTable::Snapshot& rows, SnapshotWriter& writer)
{
    clearTheWay();
    writeFileAtomically(
        m_path, [&](QIODevice& out) { writer.write(out, rows); }, FileAccess::OwnerOnly);
}

void DataFile::save(const SavedTable& table)
{
    clearTheWay();
    writeGridFile(m_path, SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths(),
                  FileAccess::OwnerOnly);
}
