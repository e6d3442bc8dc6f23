#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The choices that narrow a search to a person, a group, a place and the like.
// Each becomes one piece of the address's filter object, and only in the
// addresses of the post types Facebook applies it to. Every ID is kept as the
// digits the user gave: the longest ones do not fit a 64-bit number.

enum class VideoSource
{
    None,
    Live,
    Episodes,
    Feed
};

struct SearchFilters
{
    QString authorId; // posts by a person or page; empty: anyone
    bool publicOnly = false;
    QString groupId;
    QString locationId; // tagged location
    bool newestFirst = false;
    QString cityId; // the people search's own filters
    QString employerId;
    QString schoolId;
    QString friendsOfId;
    bool verifiedOnly = false; // the pages search's own filters
    QString categoryId;
    VideoSource videoSource = VideoSource::None;
    QString eventsLocationId;

    bool isEmpty() const;
    bool operator==(const SearchFilters&) const = default;
};

// One active filter as it goes into an address: "key":"{\"name\":…,\"args\":…}".
struct FilterPiece
{
    QString key;
    QString name;
    QString args;
    QString caption;        // as a person reads it: "Posts by 123"
    unsigned postTypes = 0; // bit i: applies to postTypes()[i]
};

// The active filters as the default address form writes them, in the order
// their pieces follow the creation time (see addressrules.h).
QList<FilterPiece> filterPieces(const SearchFilters& filters);

// The active filters for display ("Posts by 123, Newest first"); empty when
// there are none.
QString filtersText(const SearchFilters& filters);

// Why the filters cannot be used together; empty when they can.
QString checkFilters(const SearchFilters& filters);

// The digits of a Facebook ID typed or pasted into the field fieldName, or the
// message saying why there are none.
struct ParsedId
{
    QString digits;
    QString message; // empty when digits holds the ID

    bool ok() const { return message.isEmpty(); }
};

// Takes 1 to 20 ASCII digits (blanks around them ignored) or an address that
// holds them: ".../profile.php?id=100012345678", ".../groups/123456789/",
// ".../pages/Name/123456789".
ParsedId parseFacebookId(const QString& input, const QString& fieldName);

inline constexpr int kMaxIdDigits = 20;
