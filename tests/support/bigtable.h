#pragma once

#include "saved/savedsearch.h"

#include <QList>
#include <QRandomGenerator>

// A large saved-search list, the same for the same seed: groups of about 12
// characters, phrases of 10 to 40, a comma or a non-ASCII letter now and then.
inline QList<SavedSearch> bigTable(int rows, quint32 seed)
{
    QRandomGenerator random(seed);
    const auto word = [&random](int length) {
        QString text;
        for (int i = 0; i < length; ++i) {
            const int pick = int(random.bounded(60));
            text += pick < 52   ? QChar(pick < 26 ? u'a' + pick : u'A' + pick - 26)
                    : pick < 56 ? QChar(u' ')
                    : pick < 58 ? QChar(u',')
                                : QChar(u'é');
        }
        return text.trimmed().isEmpty() ? QStringLiteral("x") : text;
    };
    QList<SavedSearch> list;
    list.reserve(rows);
    for (int i = 0; i < rows; ++i)
        list.append({QStringLiteral("group %1").arg(random.bounded(500), 4, 10, QChar(u'0')),
                     word(10 + int(random.bounded(31))) + QString::number(i)});
    return list;
}
