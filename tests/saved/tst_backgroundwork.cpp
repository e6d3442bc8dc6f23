/*
 * Checks how BackgroundWork runs functions on another thread and hands their outcomes back to the
 * owner's thread through its event loop. One piece runs at a time, and starting another or
 * cancelling drops the result of the piece before. Semaphores hold a piece at a known point, so
 * that replacing, cancelling and destroying happen while it really runs. The tests then wait, up
 * to a limit, for the outcome to land.
 */
#include "common/fileerror.h"
#include "saved/work/backgroundwork.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <new>
#include <stdexcept>

namespace {

// A limit for broken code, not a delay: the waits end as soon as their condition holds.
constexpr int kWaitMs = 10000;

// Tells which thread let it go.
struct Marker
{
    explicit Marker(std::atomic<QThread*>* freedOn) : freedOn(freedOn) {}
    // Runs on whichever thread drops the last reference. Until then the pointer behind freedOn
    // stays null, which the test reads as not yet freed.
    ~Marker() { freedOn->store(QThread::currentThread()); }
    // Not owned: the atomic must outlive the marker, which writes to it as it goes.
    std::atomic<QThread*>* freedOn;
};

enum class Thrown
{
    FileProblem,
    OutOfMemory,
    Other
};

} // namespace

class TestBackgroundWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultComesBack();
    void replacedWorkIsDroppedAndRunsFirst();
    void workReplacedBeforeItsTurnIsNotBegun();
    void cancelDropsTheResultAndAsksToStop();
    void exceptionComesBack_data();
    void exceptionComesBack();
    void goingAwayWaitsForTheWork();
    void letGoInBackgroundFreesOffThisThread();
};

void TestBackgroundWork::resultComesBack()
{
    BackgroundWork work;
    QVERIFY(!work.busy());
    int result = 0;
    // The work gets a stop token, which it may ignore as here; the second function gets the
    // outcome and calls take() for the value.
    work.start<int>([](std::stop_token) { return 42; },
                    [&](BackgroundWork::Outcome<int>& outcome) { result = outcome.take(); });
    QVERIFY(work.busy());
    // Never on the spot: on the owner's thread, through its event loop.
    QCOMPARE(result, 0);
    // Waiting here runs the event loop, without which the result could not arrive.
    QTRY_COMPARE_WITH_TIMEOUT(result, 42, kWaitMs);
    QVERIFY(!work.busy());
}

void TestBackgroundWork::replacedWorkIsDroppedAndRunsFirst()
{
    BackgroundWork work;
    QSemaphore begun;
    QSemaphore go;
    // Declared after "work", so it runs before that goes away. If a check fails early, the permits
    // free a piece still blocked on "go"; otherwise the destructor, which waits for the work,
    // would never return.
    const auto release = qScopeGuard([&go] { go.release(100); });
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    QStringList landed;
    const auto piece = [&](const QString& name) {
        // The name is copied because this function runs after piece() has returned; the counters
        // and semaphores are shared by reference.
        return [&, name](std::stop_token) {
            // fetch_add() returns the count before adding: 0 for a piece running alone, 1 if
            // another is still between here and fetch_sub().
            if (running.fetch_add(1) != 0)
                overlapped = true;
            begun.release();
            go.acquire();
            running.fetch_sub(1);
            return name;
        };
    };
    const auto land = [&](BackgroundWork::Outcome<QString>& outcome) { landed << outcome.take(); };
    work.start<QString>(piece(QStringLiteral("older")), land);
    // The older piece must be running before it is replaced. Otherwise it might never begin, which
    // is the case of the next test.
    QVERIFY2(begun.tryAcquire(1, kWaitMs), "the older work to begin");
    work.start<QString>(piece(QStringLiteral("newer")), land);
    QVERIFY(work.busy());
    // The newer waits for the older, which ends with its result dropped.
    go.release();
    QVERIFY2(begun.tryAcquire(1, kWaitMs), "the newer work to begin after the older");
    go.release();
    // The list must hold just "newer"; a result of the older piece would stand before it and the
    // two would never match.
    QTRY_COMPARE_WITH_TIMEOUT(landed, QStringList{"newer"}, kWaitMs);
    QVERIFY(!overlapped);
    QVERIFY(!work.busy());
}

// The first piece is held on "go" while two more are started. The middle one is replaced while
// still waiting, so its function must not be called at all.
void TestBackgroundWork::workReplacedBeforeItsTurnIsNotBegun()
{
    BackgroundWork work;
    QSemaphore begun;
    QSemaphore go;
    const auto release = qScopeGuard([&go] { go.release(100); });
    std::atomic<bool> middleRan{false};
    QStringList landed;
    const auto land = [&](BackgroundWork::Outcome<QString>& outcome) { landed << outcome.take(); };
    work.start<QString>(
        [&](std::stop_token) {
            begun.release();
            go.acquire();
            return QStringLiteral("first");
        },
        land);
    QVERIFY2(begun.tryAcquire(1, kWaitMs), "the first work to begin");
    work.start<QString>(
        [&](std::stop_token) {
            middleRan = true;
            return QStringLiteral("middle");
        },
        land);
    work.start<QString>([](std::stop_token) { return QStringLiteral("last"); }, land);
    go.release();
    QTRY_COMPARE_WITH_TIMEOUT(landed, QStringList{"last"}, kWaitMs);
    // Looked at after "last" has landed, when the turn of the middle piece is past.
    QVERIFY(!middleRan);
}

void TestBackgroundWork::cancelDropsTheResultAndAsksToStop()
{
    BackgroundWork work;
    QSemaphore begun;
    std::atomic<bool> stopSeen{false};
    bool cancelledLanded = false;
    work.start<int>(
        [&](std::stop_token stop) {
            begun.release();
            // Ends the loop even if no stop is ever asked for.
            QDeadlineTimer bound(kWaitMs);
            while (!stop.stop_requested() && !bound.hasExpired())
                QThread::msleep(1);
            // Asked again because the loop also ends when the time is up; then this stays false
            // and the test fails.
            stopSeen = stop.stop_requested();
            // A value is returned in spite of the stop, so it is BackgroundWork that has to drop
            // it.
            return 1;
        },
        [&](BackgroundWork::Outcome<int>&) { cancelledLanded = true; });
    QVERIFY2(begun.tryAcquire(1, kWaitMs), "the work to begin");
    work.cancel();
    // Not busy from the moment of cancelling, even if the cancelled function has yet to notice the
    // stop.
    QVERIFY(!work.busy());

    // Work started next runs once the cancelled work has ended, so when its
    // result is in, the cancelled one's would have come before it.
    bool nextLanded = false;
    work.start<int>(
        [](std::stop_token) { return 2; },
        [&](BackgroundWork::Outcome<int>& outcome) { nextLanded = outcome.take() == 2; });
    QTRY_VERIFY_WITH_TIMEOUT(nextLanded, kWaitMs);
    QVERIFY(stopSeen);
    QVERIFY(!cancelledLanded);
}

void TestBackgroundWork::exceptionComesBack_data()
{
    QTest::addColumn<Thrown>("thrown");
    QTest::newRow("file error") << Thrown::FileProblem;
    QTest::newRow("out of memory") << Thrown::OutOfMemory;
    QTest::newRow("any other") << Thrown::Other;
}

void TestBackgroundWork::exceptionComesBack()
{
    QFETCH(Thrown, thrown);
    BackgroundWork work;
    bool landed = false;
    std::exception_ptr caught;
    work.start<int>(
        [thrown](std::stop_token) -> int {
            switch (thrown) {
            case Thrown::FileProblem:
                throw FileError(QStringLiteral("Cannot open file"));
            case Thrown::OutOfMemory:
                throw std::bad_alloc();
            case Thrown::Other:
                // Leaves the switch for the throw below it, so that every path through the
                // function throws.
                break;
            }
            throw std::runtime_error("other");
        },
        [&](BackgroundWork::Outcome<int>& outcome) {
            landed = true;
            try {
                // An exception thrown by the work is kept in the outcome and thrown again here, on
                // the owner's thread.
                outcome.take();
            } catch (...) {
                // Kept for the test's own body: a failed QCOMPARE returns from the function it
                // stands in, which here would be the lambda.
                caught = std::current_exception();
            }
        });
    QTRY_VERIFY_WITH_TIMEOUT(landed, kWaitMs);
    QVERIFY(caught);
    // The type must survive the trip between threads. Each handler checks that its row asked for
    // that type, so a file error coming back as another kind fails.
    try {
        std::rethrow_exception(caught);
    } catch (const FileError& error) {
        QCOMPARE(thrown, Thrown::FileProblem);
        QCOMPARE(error.message(), QStringLiteral("Cannot open file"));
    } catch (const std::bad_alloc&) {
        QCOMPARE(thrown, Thrown::OutOfMemory);
    } catch (const std::runtime_error& error) {
        QCOMPARE(thrown, Thrown::Other);
        QCOMPARE(QByteArray(error.what()), QByteArray("other"));
    }
}

void TestBackgroundWork::goingAwayWaitsForTheWork()
{
    QSemaphore begun;
    std::atomic<bool> ended{false};
    {
        BackgroundWork work;
        work.start<int>(
            [&](std::stop_token stop) {
                begun.release();
                QDeadlineTimer bound(kWaitMs);
                while (!stop.stop_requested() && !bound.hasExpired())
                    QThread::msleep(1);
                // Goes on a little after the stop is seen. A destructor that asked for the stop
                // without waiting would get to the check below while "ended" is still false.
                QThread::msleep(20);
                ended = true;
                return 0;
            },
            [](BackgroundWork::Outcome<int>&) { QFAIL("a result after its owner went"); });
        // Without this the owner could go before the work had begun, and "ended" would then say
        // nothing about waiting.
        QVERIFY2(begun.tryAcquire(1, kWaitMs), "the work to begin");
    }
    QVERIFY(ended);
}

void TestBackgroundWork::letGoInBackgroundFreesOffThisThread()
{
    std::atomic<QThread*> freedOn = nullptr;
    // The temporary pointer is gone after this statement, which leaves the list as the marker's
    // one owner.
    QList<std::shared_ptr<Marker>> held{std::make_shared<Marker>(&freedOn)};
    // The list is moved so that no reference stays on this thread; with one left in "held", the
    // marker would live on and the wait below would run out.
    letGoInBackground(std::move(held));
    QTRY_VERIFY_WITH_TIMEOUT(freedOn.load() != nullptr, kWaitMs);
    QVERIFY(freedOn.load() != QThread::currentThread());
}

QTEST_GUILESS_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
