/*
 * Loads the table of saved searches from one file and writes it back, keeping a file that could
 * not be read from being overwritten. A failed load sets m_mustMoveAside and tries to rename the
 * file; both saves first pass through clearTheWay, which tries again and throws while the rename
 * fails. Loading returns its problem as text, empty on success, whereas saving throws FileError.
 */
#include "saved/datafile.h"

#include "common/fileerror.h"
#include "saved/gridfile.h"
#include "saved/savedtable.h"
#include "saved/savedtablegrid.h"
#include "saved/snapshotwriter.h"

#include <QDir>
#include <QFileInfo>

#include <new>
#include <utility>

DataFile::DataFile(QString path) : m_path(std::move(path)) {}

QString DataFile::moveAside()
{
    const QFileInfo info(m_path);
    // For "a.b.txt" the stem ends in "a.b", so the names tried are "a.b (unreadable).txt", then
    // "a.b (unreadable 2).txt".
    const QString stem = info.dir().filePath(info.completeBaseName());
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString label =
            n == 1 ? QStringLiteral(" (unreadable)") : QStringLiteral(" (unreadable %1)").arg(n);
        const QString target = stem + label + suffix;
        // exists() follows links and is false for a dangling one, so isSymLink() keeps that name
        // from being taken too.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (QDir().rename(m_path, target)) {
            m_mustMoveAside = false;
            return target;
        }
        // A failed rename ends the search with the flag still set, so the next save tries again.
        return {};
    }
    return {};
}

QString DataFile::load(SavedTable& table, const std::function<QStringList()>& defaults)
{
    const QFileInfo info(m_path);
    if (info.exists() || info.isSymLink()) {
        QString problem;
        try {
            const GridFileContent content = ReadGridFile(m_path);
            table.setRows(content.rows, content.widths);
            return {};
        } catch (const FileError& error) {
            problem = error.message();
        } catch (const std::bad_alloc&) {
            problem =
                describeFileProblem("Cannot open file", m_path,
                                    QStringLiteral("Not enough memory: the file is too large"));
        }
        table.SetDataGrid();
        // Set before the attempt, because moveAside clears it only on success.
        m_mustMoveAside = true;
        const QString aside = moveAside();
        if (aside.isEmpty())
            return problem +
                   QStringLiteral(". The saved searches start empty; the file is left as it "
                                  "is and nothing will be saved over it.");
        return problem +
               QStringLiteral(". The saved searches start empty; the file "
                              "was kept as ") +
               aside + u'.';
    }
    // Reached only when neither a file nor a link is there; the defaults stay in the table even if
    // saving them fails.
    table.appendDefaults(defaults());
    try {
        save(table);
    } catch (const FileError& error) {
        return error.message() + u'.';
    }
    return {};
}

void DataFile::clearTheWay()
{
    if (m_mustMoveAside && moveAside().isEmpty())
        throw FileError(describeFileProblem(
            "Cannot create file", m_path,
            QStringLiteral("The unreadable file there could not be moved aside")));
}

void DataFile::save(const SavedTable::Snapshot& rows, SnapshotWriter& writer)
{
    clearTheWay();
    WriteFileAtomically(
        m_path, [&](QIODevice& out) { writer.write(out, rows); }, FileAccess::OwnerOnly);
}

void DataFile::save(const SavedTable& table)
{
    clearTheWay();
    WriteGridFile(m_path, SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths(),
                  FileAccess::OwnerOnly);
}
