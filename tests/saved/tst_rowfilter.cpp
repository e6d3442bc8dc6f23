#include "saved/filter/filtermemory.h"
#include "saved/filter/filterpattern.h"
#include "saved/filter/rowfilter.h"

#include <QTest>

// The filter over stored rows. Every answer is checked against the pattern
// itself applied to each cell, whichever path the filter takes: the fast
// path's lowered copy, its marks over whole spans, the narrowing of an
// earlier answer, or the slow path for tags and text beyond ASCII.
class TestRowFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithThePattern_data();
    void agreesWithThePattern();
    void narrowingAgreesWithAFreshFilter();
    void sameTextGivesTheRememberedRows();
    void appendedRowsExtendEveryRow_data();
    void appendedRowsExtendEveryRow();
    void filterNarrows_data();
    void filterNarrows();
    void rememberedGroupsBelongToTheirList();
};

namespace {

struct Fixture
{
    SavedRows rows;
    GroupNames groups;

    void add(const QString& group, const QString& phrase)
    {
        rows.append(phrase, groups.idOf(group));
    }
};

// Phrases that take every path: plain ASCII, tags, text beyond ASCII, blanks
// around the text, a blank phrase, and groups that match where phrases do not.
Fixture mixedRows(int copies)
{
    const QList<std::pair<QString, QString>> kinds = {
        {QString(), QStringLiteral("red shoes")},
        {QStringLiteral("Shoes"), QStringLiteral("blue hat")},
        {QString(), QStringLiteral("<b>Shoe</b> sale")},
        {QStringLiteral("hats"), QStringLiteral("Café shoes")},
        {QString(), QStringLiteral("  padded shoe  ")},
        {QStringLiteral("  "), QStringLiteral("SHOUTING")},
        {QString(), QString()},
        {QStringLiteral("<i>tagged group</i>"), QStringLiteral("plain words")},
        {QString(), QStringLiteral("a?b*c literal marks")},
    };
    Fixture fixture;
    for (int c = 0; c < copies; ++c) {
        for (const auto& [group, phrase] : kinds)
            fixture.add(group, c % 7 == 0 ? phrase : phrase + QString::number(c));
    }
    return fixture;
}

QList<qsizetype> expectedRows(const Fixture& fixture, const QString& typed,
                              const QList<int>& columns)
{
    const FilterPattern pattern(typed);
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < fixture.rows.size(); ++i) {
        const SavedRow& row = fixture.rows[i];
        const QString& group = fixture.groups.text(row.group);
        bool match = false;
        for (int column : columns) {
            if (column == kGroupColumn)
                match |= pattern.matchesCell(group, group.contains(u'<'));
            else if (column == kPhraseColumn)
                match |= pattern.matchesCell(row.phrase(), row.tagged);
            else
                match |= pattern.matches({});
        }
        if (match)
            rows.append(i);
    }
    return rows;
}

} // namespace

void TestRowFilter::agreesWithThePattern_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("columns");
    const QList<int> phrase{kPhraseColumn};
    const QList<int> both{kGroupColumn, kPhraseColumn};
    // Enough rows for the passes to be cut into parts and the copy into spans.
    for (int copies : {3, 20000}) {
        const QByteArray rows = QByteArray::number(copies * 9) + " rows, ";
        const auto row = [&rows](const char* what) -> QTestData& {
            return QTest::newRow(QByteArray(rows + what).constData());
        };
        row("plain, phrase column") << copies << "sho" << phrase;
        row("plain in capitals") << copies << "SHOE" << phrase;
        row("plain, both columns") << copies << "shoe" << both;
        row("plain, group column") << copies << "hat" << QList<int>{kGroupColumn};
        row("inside a tag only") << copies << "b>" << phrase;
        row("beyond ASCII") << copies << QStringLiteral("café") << phrase;
        row("star") << copies << "s*s" << phrase;
        row("question mark") << copies << "sh?e" << both;
        row("blank inside") << copies << "d s" << phrase;
        row("a digit") << copies << "7" << phrase;
        row("no match") << copies << "zzz" << both;
        row("stars only, other column") << copies << "*" << QList<int>{5};
        row("no column") << copies << "shoe" << QList<int>{};
    }
}

void TestRowFilter::agreesWithThePattern()
{
    QFETCH(int, copies);
    QFETCH(QString, typed);
    QFETCH(QList<int>, columns);
    const Fixture fixture = mixedRows(copies);
    FilterMemory memory;
    const QList<qsizetype> expected =
        columns.isEmpty() ? expectedRows(fixture, QStringLiteral("*"), {kPhraseColumn})
                          : expectedRows(fixture, typed, columns);
    QCOMPARE(filterRows(fixture.rows, fixture.groups, typed, columns, memory), expected);
    // The lowered copy built by the first answer serves the second.
    memory.forgetAnswers();
    QCOMPARE(filterRows(fixture.rows, fixture.groups, typed, columns, memory), expected);
}

void TestRowFilter::narrowingAgreesWithAFreshFilter()
{
    // Typed a letter at a time, each answer may start from the last one.
    const Fixture fixture = mixedRows(2000);
    const QList<int> columns{kGroupColumn, kPhraseColumn};
    FilterMemory memory;
    QString typed;
    for (QChar c : QStringLiteral("sho*es")) {
        typed += c;
        QCOMPARE(filterRows(fixture.rows, fixture.groups, typed, columns, memory),
                 expectedRows(fixture, typed, columns));
    }
    // Back again, shortened: the remembered answers of the longer texts must
    // not be taken for the shorter ones.
    while (typed.size() > 1) {
        typed.chop(1);
        QCOMPARE(filterRows(fixture.rows, fixture.groups, typed, columns, memory),
                 expectedRows(fixture, typed, columns));
    }
}

void TestRowFilter::sameTextGivesTheRememberedRows()
{
    const Fixture fixture = mixedRows(50);
    FilterMemory memory;
    const QList<qsizetype> first =
        filterRows(fixture.rows, fixture.groups, QStringLiteral("hat"), {kPhraseColumn}, memory);
    const QList<qsizetype> again =
        filterRows(fixture.rows, fixture.groups, QStringLiteral("hat"), {kPhraseColumn}, memory);
    QCOMPARE(again.constData(), first.constData());
    // Other columns are another question.
    const QList<qsizetype> other =
        filterRows(fixture.rows, fixture.groups, QStringLiteral("hat"), {kGroupColumn}, memory);
    QVERIFY(other.constData() != first.constData());
    memory.forget();
    QVERIFY(!memory.same(QStringLiteral("hat"), {kPhraseColumn}));
}

void TestRowFilter::appendedRowsExtendEveryRow_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("phrases");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("new group") << QStringList{"Boots"} << QStringList{"new boots"} << true;
    QTest::newRow("known group, other case")
        << QStringList{" shoes"} << QStringList{"more shoes"} << true;
    QTest::newRow("no group") << QStringList{QString()} << QStringList{"loose"} << true;
    QTest::newRow("several") << QStringList{"a", "A", "b"} << QStringList{"x", "y", "z"} << true;
    // The filter's removal would take a blank phrase away: no list of every row holds.
    QTest::newRow("a blank phrase") << QStringList{"c"} << QStringList{"  "} << false;
}

void TestRowFilter::appendedRowsExtendEveryRow()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, phrases);
    QFETCH(bool, remembered);
    Fixture fixture;
    fixture.add(QStringLiteral("Shoes"), QStringLiteral("red shoes"));
    fixture.add(QStringLiteral("hats"), QStringLiteral("blue hat"));
    fixture.add(QString(), QStringLiteral("plain"));
    FilterMemory memory;
    bool blank = true;
    memory.rememberEveryRow(
        everyRowOf(fixture.rows, plainPhrasesOf(fixture.rows, memory), fixture.groups, &blank));
    QVERIFY(!blank);
    const qsizetype first = fixture.rows.size();
    const int keysBefore = fixture.groups.countingKeys();
    for (qsizetype i = 0; i < phrases.size(); ++i)
        fixture.add(groups[i], phrases[i]);
    extendFilterMemory(fixture.rows, fixture.groups, first, keysBefore, memory.takeEveryRow(),
                       nullptr, memory);
    QCOMPARE(memory.everyRow() != nullptr, remembered);
    // Extended or forgotten, the lowered copy covers every row again.
    QVERIFY(!memory.plainPhrases().isBuilt() ||
            memory.plainPhrases().size() == fixture.rows.size());
    if (!remembered)
        return;
    const FilterResult fresh = everyRowOf(fixture.rows, PlainPhrases(), fixture.groups, &blank);
    QCOMPARE(memory.everyRow()->rows, fresh.rows);
    QCOMPARE(memory.everyRow()->groups, fresh.groups);
}

void TestRowFilter::filterNarrows_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("narrows");
    QTest::newRow("a letter more") << "sho"
                                   << "shoe" << true;
    QTest::newRow("a letter in front") << "hoe"
                                       << "shoe" << true;
    QTest::newRow("a piece more") << "sho"
                                  << "sho*red" << true;
    QTest::newRow("the same") << "shoe"
                              << "shoe" << true;
    QTest::newRow("shorter") << "shoe"
                             << "sho" << false;
    QTest::newRow("other text") << "shoe"
                                << "boot" << false;
    // "a*b" lets "ab" through; "xa*b" is not inside the stars' pieces.
    QTest::newRow("a letter in front of a star") << "a*b"
                                                 << "xa*b" << false;
}

void TestRowFilter::filterNarrows()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, narrows);
    QCOMPARE(::filterNarrows(before, after), narrows);
}

void TestRowFilter::rememberedGroupsBelongToTheirList()
{
    FilterMemory memory;
    const QList<qsizetype> shown{0, 1, 2};
    memory.rememberGroups(shown, 2);
    QCOMPARE(memory.groupsOf(shown), 2);
    // A list with the same rows but other data was not counted.
    const QList<qsizetype> copy(shown.begin(), shown.end());
    QCOMPARE(memory.groupsOf(copy), -1);
    memory.forget();
    QCOMPARE(memory.groupsOf(shown), -1);
}

QTEST_GUILESS_MAIN(TestRowFilter)
#include "tst_rowfilter.moc"
