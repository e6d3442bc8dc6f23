// The saved-searches window at 100,000 and 1,000,000 rows, on Qt's offscreen
// platform: how long each key typed in "Search in results:" takes from the
// key event to the grid painted, and a header click's sort the same way,
// next to F3 (a plain case-insensitive substring scan of every cell text)
// measured in the same run on the same rows.
//
// The rows are made as saved_bench.cpp makes them (same seed, same words) and
// put straight into the window's table; the first key comes a second after
// the window is shown, as a user's would. The window's save of the data file
// on every change of the rows is disconnected before the sort is timed: the
// save is the data file's cost, not the grid's.

#include "saved/filter/filterpattern.h"
#include "saved/model/savedtable.h"
#include "saved/ui/dataform.h"
#include "saved/ui/savedgrid.h"
#include "widgets/gridview.h"
#include "windowtest.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// 500 groups at 100,000 rows, 5,000 at 1,000,000.
int groupsFor(int n)
{
    return n >= 1000000 ? 5000 : 500;
}

QString randomWord(QRandomGenerator& random, int length)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    QString word;
    for (int i = 0; i < length; ++i)
        word += QChar(letters[random.bounded(26)]);
    return word;
}

// saved_bench.cpp's rows: group names of about 12 characters, phrases of 10
// to 40 with blanks, from the same fixed seed.
struct Rows
{
    explicit Rows(int n)
    {
        QRandomGenerator random(4);
        QStringList groups;
        const int groupCount = groupsFor(n);
        for (int g = 0; g < groupCount; ++g)
            groups << randomWord(random, 8 + int(random.bounded(9)));
        for (int i = 0; i < n; ++i) {
            const int length = 10 + int(random.bounded(31));
            QString phrase = randomWord(random, length);
            for (int at = 4 + int(random.bounded(6)); at < length - 1;
                 at += 3 + int(random.bounded(7)))
                phrase[at] = u' ';
            rows.append({groups[random.bounded(groupCount)], phrase});
            cells << rows.last().group << rows.last().phrase;
        }
    }

    QList<SavedSearch> rows;
    QStringList cells;
};

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The end of the grid's next paint. Event filters run before the widget's
// own handling, so the filter delivers the paint itself and notes the time
// once it has returned.
class PaintClock : public QObject
{
public:
    explicit PaintClock(QWidget* viewport) : m_viewport(viewport)
    {
        m_clock.start();
        viewport->installEventFilter(this);
    }

    // Runs action, then lets the event loop run until the grid has painted:
    // the milliseconds from the start of action to the end of that paint.
    template <typename Action> double time(Action action)
    {
        m_painted = false;
        const qint64 start = m_clock.nsecsElapsed();
        action();
        while (!m_painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!m_painted && m_clock.nsecsElapsed() - start > 10'000'000'000) {
                std::fprintf(stderr, "The grid was not painted.\n");
                std::exit(1);
            }
        }
        return double(m_paintedAt - start) / 1e6;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_viewport || event->type() != QEvent::Paint || m_inside)
            return QObject::eventFilter(watched, event);
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        m_paintedAt = m_clock.nsecsElapsed();
        m_painted = true;
        return true;
    }

private:
    QWidget* m_viewport;
    QElapsedTimer m_clock;
    qint64 m_paintedAt = 0;
    bool m_painted = false;
    bool m_inside = false;
};

// F3: every cell text scanned for a substring, letter case ignored; the
// fastest of three runs.
double scanFloor(const QStringList& cells)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        int found = 0;
        for (const QString& cell : cells)
            found += cell.contains(QStringLiteral("abc"), Qt::CaseInsensitive);
        best = std::min(best, msSince(clock));
        if (found < 0)
            std::abort();
    }
    return best;
}

// The rows the filter must show for typed over both columns, counted the
// slow, sure way, to check the window's answer.
int expectedRows(const Rows& data, const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return int(data.rows.size());
    const FilterPattern pattern(typed);
    int n = 0;
    for (const SavedSearch& row : data.rows)
        n += pattern.matchesCell(row.group, false) || pattern.matchesCell(row.phrase, false);
    return n;
}

struct Key
{
    const char* name;
    QString textAfter; // what the field holds after the key
    double ms = 0;
};

struct Figures
{
    double medianKey = 0;
    double slowestKey = 0;
    double sort = 0;
    double sortDuringSave = 0;
};

Figures measure(int n)
{
    const Rows data(n);
    WindowTest env;
    auto* form = new TDataForm(&env.host);
    // The window reads its own (missing) list first; the rows go in after it.
    if (!QTest::qWaitFor([form] { return !form->busy(); }, 60000))
        std::exit(1);
    form->table()->setRows(data.rows, {});
    // The data file follows every change on its own thread, as in use: a
    // sort's figure includes handing the rows to it.
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        std::exit(1);
    QTest::mouseClick(child<QPushButton>(form, "SearchBtn"), Qt::LeftButton);
    auto* edit = child<QLineEdit>(form, "SearchEdit");
    auto* grid = child<TGridView>(form, "DataGrid");
    auto* savedLabel = child<QLabel>(form, "TotalSavedLabel");
    auto* groupsLabel = child<QLabel>(form, "TotalGroupsLabel");
    form->activateWindow();
    edit->setFocus();
    // The pause of a user before the first key, in which a large table makes
    // ahead what its filter and sort need.
    QTest::qWait(1000);
    PaintClock paint(grid->viewport());

    const double f3 = scanFloor(data.cells);
    std::printf("\n%d rows, %d groups; F3 (scan of every cell for \"abc\") %.1f ms\n", n,
                groupsFor(n), f3);

    // Typed letter by letter, taken back, a word pasted over the empty field
    // (through Qt's clipboard, which works offscreen) and one more Backspace.
    std::vector<Key> keys;
    const QString word = QStringLiteral("abcde");
    for (qsizetype i = 1; i <= word.size(); ++i)
        keys.push_back({"letter", word.left(i)});
    for (qsizetype i = word.size() - 1; i >= 0; --i)
        keys.push_back({"Backspace", word.left(i)});
    const QString pasted = QStringLiteral("xyz");
    keys.push_back({"paste", pasted});
    keys.push_back({"Backspace", pasted.left(2)});
    QGuiApplication::clipboard()->setText(pasted);

    bool right = true;
    std::vector<double> times;
    for (Key& key : keys) {
        const QString name = QString::fromLatin1(key.name);
        key.ms = paint.time([&] {
            if (name == u"letter")
                QTest::keyClick(edit, key.textAfter.back().toLatin1());
            else if (name == u"Backspace")
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keySequence(edit, QKeySequence::Paste);
        });
        times.push_back(key.ms);
        // Anything the key left for later (none is expected) before the next key.
        QCoreApplication::processEvents();
        const int expected = expectedRows(data, key.textAfter);
        const bool ok = edit->text() == key.textAfter && form->table()->rowCount() == expected &&
                        savedLabel->text().endsWith(u' ' + QString::number(expected));
        right = right && ok;
        std::printf("  %-9s -> %-6s %7.2f ms  (%.2f x F3)  %s, %s%s\n", key.name,
                    qPrintable(u'"' + key.textAfter + u'"'), key.ms, key.ms / f3,
                    qPrintable(savedLabel->text()), qPrintable(groupsLabel->text()),
                    ok ? "" : "  WRONG");
    }
    Figures figures;
    figures.medianKey = median(times);
    figures.slowestKey = *std::max_element(times.begin(), times.end());
    std::printf("  keys: median %.2f ms (%.2f x F3), slowest %.2f ms (%.2f x F3)\n",
                figures.medianKey, figures.medianKey / f3, figures.slowestKey,
                figures.slowestKey / f3);

    // Sorted with every row shown: a click on "Saved Searches", then another
    // that reverses it.
    edit->clear();
    QCoreApplication::processEvents();
    QHeaderView* header = grid->horizontalHeader();
    const QPoint onPhrases(header->sectionViewportPosition(1) + 20, header->height() / 2);
    std::vector<double> sorts;
    const auto click = [&] {
        return paint.time(
            [&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onPhrases); });
    };
    // Each click as a user makes them, the last one's save written and the
    // window's read-ahead done; then one more at once, while the save of the
    // one before is still being written and shares the rows.
    for (int n = 1; n <= 2; ++n) {
        form->finishSaving();
        QTest::qWait(500);
        sorts.push_back(click());
        std::printf("  header click %d: %.2f ms to the grid painted\n", n, sorts.back());
    }
    figures.sort = *std::max_element(sorts.begin(), sorts.end());
    figures.sortDuringSave = click();
    std::printf("  header click 3, at once: %.2f ms to the grid painted\n", figures.sortDuringSave);
    form->finishSaving();
    delete form;
    if (!right) {
        std::fprintf(stderr, "The window showed wrong rows or counts.\n");
        std::exit(1);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Figures small = measure(100000);
    const Figures large = measure(1000000);
    std::printf("\ngrowth from 100,000 to 1,000,000 rows: median key %.1fx, slowest key %.1fx, "
                "sort %.1fx\n",
                large.medianKey / small.medianKey, large.slowestKey / small.slowestKey,
                large.sort / small.sort);
    return 0;
}
