#include "saved/listsaver.h"

#include "common/fileerror.h"
#include "saved/datafile.h"

ListSaver::ListSaver(DataFile& file, const SavedTable& table) : m_file(file), m_table(table) {}

void ListSaver::save()
{
    if (!pending())
        return;
    const quint64 version = m_version;
    try {
        m_file.save(m_table);
    } catch (const FileError& error) {
        m_lastError = error.message();
        throw;
    }
    m_written = version;
    m_lastError.clear();
}

const QString& ListSaver::path() const
{
    return m_file.path();
}
