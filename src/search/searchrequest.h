#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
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

struct PostType
{
    QString caption; // what the window shows
    QString value;   // what goes into the address
};

inline constexpr int kPostTypeCount = 8;

// Top, Posts, People, Photos, Pages, Places, Videos, Events: the order in which
// the addresses are composed and opened.
const std::array<PostType, kPostTypeCount>& postTypes();

// Host of Facebook's web search in every address.
inline constexpr char16_t kFacebookHost[] = u"www.facebook.com";

struct SearchRequest
{
    QString firstPhrase;
    QString secondPhrase;
    std::array<bool, kPostTypeCount> ticked{};
    PeriodChoice period = PeriodChoice::Anytime;
    QDate dtStart; // used only for Custom
    QDate dtEnd;
};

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
QString EncodeQueryPhrase(const QString& phrase);

struct SearchAddresses
{
    bool phraseMissing = false; // both phrases empty after trimming
    QStringList addresses;      // one per ticked post type, in table order
};

SearchAddresses ComposeSearchAddresses(const SearchRequest& request, QDate today);

inline const QString kEnterPhraseWarning = QStringLiteral("Enter a search phrase");
inline const QString kSelectPostTypeWarning = QStringLiteral("Select a post type to search");
