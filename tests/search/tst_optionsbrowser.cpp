/*
 * Drives the browser part of the Options window against desktop entries written into a temporary
 * folder. init() builds a fresh environment and two entries for each row, one usable and one whose
 * address sits inside a shell script; a test then builds the window on them, and cleanup() takes
 * it all down again. One test proves that a FIFO named as an icon does not hold up the window, the
 * other that an unusable browser is explained beside the choice and stops Ok from saving.
 */
#include "browserfixture.h"
#include "common/inifile.h"
#include "search/openoptions.h"
#include "search/ui/optionsform.h"
#include "settings/appglobals.h"
#include "windowtest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(OpenOptions)

namespace {

OpenOptions chosen(OpenOptions::Browser browser, const QString& desktopId,
                   const QString& command = {})
{
    OpenOptions options;
    options.browser = browser;
    options.desktopId = desktopId;
    options.command = command;
    return options;
}

} // namespace

// The browser choice of the Options window over the desktop entries of a
// temporary data folder.
class TestOptionsBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void iconThatIsNoFileIsNotRead();
    void unusableBrowserSaysWhy_data();
    void unusableBrowserSaysWhy();

private:
    void open(const OpenOptions& options);
    QComboBox* browsers() const { return child<QComboBox>(m_form, "BrowserCombo"); }
    QLabel* problemLabel() const { return child<QLabel>(m_form, "BrowserProblemLabel"); }

    std::unique_ptr<WindowTest> m_env;
    std::unique_ptr<BrowserFixture> m_browsers;
    // Owned by the test and deleted by hand in cleanup(); null until a test builds the window, so
    // the two lookups above must not be called before that.
    TOptionsForm* m_form = nullptr;
};

void TestOptionsBrowser::init()
{
    m_env = std::make_unique<WindowTest>();
    m_browsers = std::make_unique<BrowserFixture>();
    QVERIFY(m_browsers->isValid());
    using BF = BrowserFixture;
    BF::writeEntry(m_browsers->home(), "firefox.desktop",
                   BF::browserEntry("Firefox", "firefox %u"));
    BF::writeEntry(m_browsers->home(), "script.desktop",
                   BF::browserEntry("Script", R"(sh -c "exec firefox %u")"));
}

void TestOptionsBrowser::cleanup()
{
    // The window was built on m_env->host, so it goes before m_env does. Clearing the pointer
    // keeps the next row from deleting it twice.
    delete m_form;
    m_form = nullptr;
    m_browsers.reset();
    m_env.reset();
}

void TestOptionsBrowser::open(const OpenOptions& options)
{
    m_form = new TOptionsForm(&m_env->host);
    m_form->openWith(options);
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestOptionsBrowser::iconThatIsNoFileIsNotRead()
{
    const QString fifo = m_browsers->path(QStringLiteral("icon.png"));
    // Opening a FIFO for reading blocks until a writer opens it too, which makes an attempt to
    // read the icon show itself as a hang.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    BrowserFixture::writeEntry(
        m_browsers->home(), "piped.desktop",
        BrowserFixture::browserEntry("Piped", "piped %u", "Icon=" + fifo.toUtf8() + '\n'));

    // Should the window open the FIFO, its reading blocks; past the bound a
    // writer comes and goes, so that the reading ends and the test can fail.
    std::promise<void> opened;
    std::atomic<bool> unblocked = false;
    std::thread watchdog([future = opened.get_future(), &unblocked, fifo]() mutable {
        if (future.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            return;
        unblocked = true;
        // Up to 200 rounds of 50 ms, about 10 s in all: one writer ends one blocked read, and
        // further reads of the icon need further writers.
        for (int i = 0; i < 200; ++i) {
            if (future.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready)
                return;
            // With O_NONBLOCK the open fails at once when nobody reads the FIFO, instead of
            // blocking this thread as well. The leading :: picks the system call over the class's
            // own open().
            const int fd =
                ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    });
    m_form = new TOptionsForm(&m_env->host);
    m_form->openWith(OpenOptions());
    // Ends the watchdog's wait early; it must come before join(), which would otherwise last until
    // the watchdog's rounds ran out.
    opened.set_value();
    watchdog.join();
    // Checked after join() because a failed check returns, and destroying a thread that is still
    // joinable ends the process.
    QVERIFY2(!unblocked, "the Options window waited for a writer of the FIFO named as an icon");
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCOMPARE(browsers()->findText(QStringLiteral("Piped")), 2);
}

void TestOptionsBrowser::unusableBrowserSaysWhy_data()
{
    QTest::addColumn<OpenOptions>("options");
    QTest::addColumn<QString>("typed");   // into the command field
    QTest::addColumn<QString>("problem"); // beside the choice, and the warning of Ok
    const QString why = QStringLiteral(
        R"(%u stands inside a quoted argument, where an address would become part of that )"
        R"(argument's text and a shell would run what a phrase holds. Give the address an )"
        R"(argument of its own, as in sh -c "exec firefox \"\$1\"" sh %u)");
    QTest::newRow("entry with the address inside a script")
        << chosen(OpenOptions::Browser::Installed, "script.desktop") << QString()
        << QStringLiteral("This browser's desktop entry cannot be used: ") + why;
    QTest::newRow("usable entry") << chosen(OpenOptions::Browser::Installed, "firefox.desktop")
                                  << QString() << QString();
    QTest::newRow("command with the address inside a script")
        << chosen(OpenOptions::Browser::Command, {}) << R"(sh -c "firefox '%u'")"
        << QStringLiteral("This command cannot be used: ") + why;
    QTest::newRow("command with the address as the script's argument")
        << chosen(OpenOptions::Browser::Command, {}) << R"(sh -c "exec firefox \"\$1\"" sh %u)"
        << QString();
}

void TestOptionsBrowser::unusableBrowserSaysWhy()
{
    QFETCH(OpenOptions, options);
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    open(options);
    if (!typed.isEmpty())
        QTest::keyClicks(child<QLineEdit>(m_form, "CommandEdit"), typed);
    // isVisible() holds only for a widget whose window is shown, which open() has waited for.
    QCOMPARE(problemLabel()->isVisible(), !problem.isEmpty());
    QCOMPARE(problemLabel()->text(), problem);

    QTest::mouseClick(child<QPushButton>(m_form, "OkBtn"), Qt::LeftButton);
    if (problem.isEmpty()) {
        QVERIFY(m_env->messages.shown.isEmpty());
        QVERIFY(!m_form->isVisible());
        return;
    }
    QCOMPARE(m_env->messages.texts(), QStringList{problem});
    QVERIFY(m_form->isVisible());
    // The refused Ok has stored nothing, so reading the settings still gives the defaults.
    QCOMPARE(readOpenOptions(IniFile(SoftIniFile)), OpenOptions());
}

QTEST_MAIN(TestOptionsBrowser)
#include "tst_optionsbrowser.moc"
