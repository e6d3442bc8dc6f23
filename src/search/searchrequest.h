#pragma once

#include "search/addressrules.h"
#include "search/posttypes.h"
#include "search/searchfilters.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// Composes Facebook web-search addresses from the inputs of one search. Pure:
// reads no window, clock or desktop.

enum class PeriodChoice
{
    Anytime,
    ThisMonth,
    ThisYear,
    LastMonth,
    LastYear,
    Custom
};

// A period cut into consecutive slices, each searched on its own: Facebook
// shows only so many results per search.
enum class PeriodSplit
{
    None,
    Days,
    Weeks, // Monday to Sunday
    Months
};

struct SearchRequest
{
    QString firstPhrase;
    QString secondPhrase;
    std::array<bool, kPostTypeCount> ticked{};
    PeriodChoice period = PeriodChoice::Anytime;
    QDate dtStart; // used only for Custom
    QDate dtEnd;
    SearchFilters filters;
    PeriodSplit split = PeriodSplit::None;

    bool operator==(const SearchRequest&) const = default;
};

// The captions of the ticked post types that at least one active filter
// applies to, in table order, as the rules write the filters.
QStringList filteredPostTypes(const SearchRequest& request,
                              const AddressRules& rules = classicRules());

// True when filters are set but none applies to a ticked post type, so that
// the search would run as if there were none.
bool filtersApplyToNone(const SearchRequest& request, const AddressRules& rules = classicRules());

// The captions of the active filters that apply to no ticked post type.
QStringList filtersApplyingToNothingTicked(const SearchRequest& request,
                                           const AddressRules& rules = classicRules());

// Year, month and day of the period's first and last day, as decimal texts
// without leading zeros.
struct PeriodTexts
{
    QString startYear, startMonth, startDay;
    QString endYear, endMonth, endDay;

    bool operator==(const PeriodTexts&) const = default;
};

// Nothing for Anytime, which carries no filter.
std::optional<PeriodTexts> ResolvePeriod(PeriodChoice choice, QDate today, QDate dtStart,
                                         QDate dtEnd);

// The creation-time filter: JSON nested three levels deep, each level a string
// escaped inside the one around it.
QString BuildDateFilter(const QString& startYear, const QString& startMonth,
                        const QString& startDay, const QString& endYear, const QString& endMonth,
                        const QString& endDay);

// The query text of an address: blanks become "+", and the characters that
// would change the meaning of the query string ("%", "&", "#", "+" and control
// characters) are percent-encoded as UTF-8. Everything else stays as typed.
QString encodeQueryPhrase(const QString& phrase);

// The phrase as the rules' encoding writes it.
QString encodePhrase(const QString& phrase, PhraseEncoding encoding);

// The filter object's Base64 as the rules put it into the address.
QString encodeFilterObject(const QByteArray& object, Base64Form form);

// The first and last day of one slice of a period.
struct DateSlice
{
    QDate start;
    QDate end;

    bool operator==(const DateSlice&) const = default;
};

// Hands each slice of the period to take, in chronological order: calendar
// days, weeks from Monday or calendar months, the first and last cut to the
// period. Slices that begin after today are left out. Returns why the period
// cannot be split (Anytime, a custom range without dates or running
// backwards), or an empty text.
QString forEachPeriodSlice(const SearchRequest& request, QDate today,
                           const std::function<void(const DateSlice&)>& take);

struct PeriodSlices
{
    QString refused; // empty when the period could be split
    QList<DateSlice> slices;
};
PeriodSlices splitPeriod(const SearchRequest& request, QDate today);

// Why the period of request cannot be split as it asks, found in a few steps
// however many slices it makes ("The whole period lies after today" when no
// slice begins by today); empty when it can, or when it asks for no split.
QString periodSplitRefusal(const SearchRequest& request, QDate today);

// How many slices forEachPeriodSlice would hand out, counted without making
// them; 0 when the period cannot be split. A period that is not split is one.
qint64 countPeriodSlices(const SearchRequest& request, QDate today);

// How many addresses the search composes: slices times ticked post types.
qint64 countSearchAddresses(const SearchRequest& request, QDate today);

// One address of a search: what it searches and the text for the browser.
struct SearchAddress
{
    int postType = 0; // index into postTypes()
    DateSlice slice;  // the days it covers: the slice, the whole period, or
                      // null dates for Anytime
    QString text;

    bool operator==(const SearchAddress&) const = default;
};

// The longest phrase a search takes, in UTF-16 units, counted as it goes into
// the address: both phrases trimmed and joined by a blank. Percent-encoding
// writes a unit as at most nine characters, so its address stays far below
// the 128 KiB Linux allows a single argument of the command that starts the
// browser, and below what browsers take.
inline constexpr qsizetype kMaxPhraseLength = 8192;

// The length of the phrase the addresses of request carry, found without
// copying either phrase.
qsizetype searchPhraseLength(const SearchRequest& request);

// "The search phrase is longer than ... characters"; empty when request's
// phrase is no longer than kMaxPhraseLength.
QString phraseLengthRefusal(const SearchRequest& request);

// Why no address was composed; all empty when the addresses were handed out.
struct ComposeCheck
{
    bool phraseMissing = false; // both phrases empty after trimming
    QString phraseTooLong;      // the phrase is longer than kMaxPhraseLength
    QString splitRefused;       // the period could not be split as asked
    QString filtersRefused;     // the rules cannot write the filters

    bool ok() const
    {
        return !phraseMissing && phraseTooLong.isEmpty() && splitRefused.isEmpty() &&
               filtersRefused.isEmpty();
    }
    // The one message for the user; empty when ok().
    QString message() const;
};

// Hands each address to take as soon as it is composed, so that a period cut
// into hundreds of thousands of slices needs no list of them all. For each
// slice (or the one period) the addresses follow the post types' order.
ComposeCheck forEachSearchAddress(const SearchRequest& request, QDate today,
                                  const AddressRules& rules,
                                  const std::function<void(const SearchAddress&)>& take);

// The check forEachSearchAddress makes, without composing an address: as
// quick for a split of millions of slices as for one.
ComposeCheck checkSearch(const SearchRequest& request, QDate today, const AddressRules& rules);

// Why the search composes no address to use, as the warning the windows
// show: the check's message, filters that apply to no ticked post type, or
// no post type ticked. Empty when it composes countSearchAddresses() of
// them. Composes nothing.
QString searchProblem(const SearchRequest& request, QDate today, const AddressRules& rules);

// The same with the default rules, handing out the texts alone.
ComposeCheck forEachSearchAddress(const SearchRequest& request, QDate today,
                                  const std::function<void(const QString&)>& take);

// Every address of a search, in memory.
struct ComposedSearch
{
    ComposeCheck check;
    QList<SearchAddress> addresses;

    QStringList texts() const;
};
ComposedSearch composeSearch(const SearchRequest& request, QDate today,
                             const AddressRules& rules = classicRules());

struct SearchAddresses
{
    bool phraseMissing = false; // both phrases empty after trimming
    QString splitRefused;       // see ComposeCheck
    QStringList addresses;      // slice by slice, each in the post types' order
};

// The texts of composeSearch() with the default rules.
SearchAddresses ComposeSearchAddresses(const SearchRequest& request, QDate today);

// The search an address form is shown with when it is checked or fetched:
// "free shipping", every post type, 1 to 31 March 2024.
SearchRequest sampleSearch();

inline const QString kEnterPhraseWarning = QStringLiteral("Enter a search phrase");
inline const QString kSelectPostTypeWarning = QStringLiteral("Select a post type to search");
