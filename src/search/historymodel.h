#pragma once

#include "search/searchhistory.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The runs of the search history as a table, newest first, narrowed by a
// filter: a case-insensitive substring of any of the row's texts. A cell and
// its tool tip show a long text cut short, the filter reads it whole.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Time,
        Phrase,
        SecondPhrase,
        PostTypes,
        Period,
        ColumnCount
    };

    explicit HistoryModel(QObject* parent = nullptr);

    // Takes the file's entries, oldest first as read.
    void setEntries(QList<HistoryEntry> entries);
    void setFilter(const QString& filter);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const HistoryEntry& entry(int row) const;
    int totalCount() const { return int(m_entries.size()); }

    static QString text(const SearchRecord& record, int column);

private:
    void applyFilter();

    QList<HistoryEntry> m_entries; // oldest first
    QList<int> m_shown;            // indexes into m_entries, newest first
    QString m_filter;
    // Every row's texts in one folded string, made at the first filter.
    mutable QList<QString> m_haystacks;
};
