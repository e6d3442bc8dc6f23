#pragma once

#include <QString>

// One saved search: a phrase and the group it is filed under (may be empty).
struct SavedSearch
{
    QString group;
    QString phrase;

    friend bool operator==(const SavedSearch&, const SavedSearch&) = default;
};
