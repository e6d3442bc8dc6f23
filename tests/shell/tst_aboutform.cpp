/*
 * Drives TAboutForm the way a user would: opens it over a host window of known geometry, checks
 * place, size and texts, clicks links and buttons, and compares the addresses collected in the
 * opener. init() builds a new WindowTest and form for each test or data row and cleanup() takes
 * them down, so no clicks or positions carry over.
 */
#include "shell/ui/aboutform.h"
#include "windowtest.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A point on the first letter of a label's text.
QPoint onText(const QLabel* label)
{
    // One average letter in and half a line down, which hits text that starts at the label's top
    // left corner.
    const QFontMetrics metrics(label->font());
    return {metrics.averageCharWidth(), metrics.height() / 2};
}

} // namespace

class TestAboutForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstAndLaterShowings();
    void versionLabel();
    void texts();
    void clicksOpenOnePage_data();
    void clicksOpenOnePage();
    void clickBesideLinkOpensNothing();
    void closeHides_data();
    void closeHides();

private:
    std::unique_ptr<WindowTest> m_env;
    // Not deleted here: the form is made with the host as parent, and cleanup() clears the pointer
    // before the host goes.
    TAboutForm* m_form = nullptr;
};

void TestAboutForm::init()
{
    m_env = std::make_unique<WindowTest>(QRect(200, 150, 641, 483));
    QVERIFY(QTest::qWaitForWindowExposed(&m_env->host));
    m_form = new TAboutForm(&m_env->host);
}

void TestAboutForm::cleanup()
{
    m_form = nullptr;
    m_env.reset();
}

// The first open() is expected to centre the form by the size it had before, 338 x 524, and to
// show it at 340 x 521; the second centres by the new size. The place therefore moves from (351,
// 129) to (350, 131).
void TestAboutForm::firstAndLaterShowings()
{
    // The window's first showing: it still has its designed state.
    QCOMPARE(m_form->size(), QSize(338, 524));
    QCOMPARE(child<QLabel>(m_form, "VersionLabel")->text(), QStringLiteral("Version: 1.0.0.0"));
    m_form->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCOMPARE(child<QLabel>(m_form, "VersionLabel")->text(), QStringLiteral("Version: 2.0.0.7"));
    QVERIFY(!child<QLabel>(m_form, "Image1")->pixmap().isNull());
    // 200 + 641 div 2 - 338 div 2, 150 + 483 div 2 - 524 div 2.
    QCOMPARE(m_form->pos(), QPoint(200 + 320 - 169, 150 + 241 - 262));
    QCOMPARE(m_form->size(), QSize(340, 521));
    m_form->close();

    m_form->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCOMPARE(m_form->pos(), QPoint(200 + 320 - 170, 150 + 241 - 260));
    QCOMPARE(m_form->size(), QSize(340, 521));
}

void TestAboutForm::versionLabel()
{
    m_form->open();
    QCOMPARE(child<QLabel>(m_form, "VersionLabel")->text(), QStringLiteral("Version: 2.0.0.7"));
    QVERIFY(m_form->isModal());
    QVERIFY(m_form->windowFlags().testFlag(Qt::FramelessWindowHint));
}

void TestAboutForm::texts()
{
    // Compared letter by letter and without opening the form: these texts have to be there once it
    // is constructed.
    QCOMPARE(child<QLabel>(m_form, "Label1")->text(), QStringLiteral("Software Title: Torvane"));
    QCOMPARE(child<QLabel>(m_form, "TMSFMXHTMLText1")->text(),
             QStringLiteral("Desgined and Developed by Norvalt Software"));
    QCOMPARE(child<QLabel>(m_form, "TMSFMXHTMLText6")->text(),
             QStringLiteral("Icons licensed for comercial-use free at:"));
    QCOMPARE(child<QPushButton>(m_form, "Button1")->text(), QStringLiteral("Resources"));
    QCOMPARE(child<QPushButton>(m_form, "Button2")->text(), QStringLiteral("Close"));
}

void TestAboutForm::clicksOpenOnePage_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("page");
    const QString site = QStringLiteral("https://" TORVANE_MAKER_HOST "/");
    QTest::newRow("Resources") << "Button1" << site + "resources.php";
    QTest::newRow("first product") << "TMSFMXHTMLText2" << site + "apps/quillfen/";
    QTest::newRow("second product") << "TMSFMXHTMLText3" << site + "apps/tessivo/";
    QTest::newRow("third product") << "TMSFMXHTMLText4" << site + "apps/marrowline/";
    QTest::newRow("maker's home page") << "TMSFMXHTMLText5" << site;
    QTest::newRow("icon set") << "TMSFMXHTMLText7"
                              << "https://gitlab.gnome.org/GNOME/adwaita-icon-theme";
}

void TestAboutForm::clicksOpenOnePage()
{
    QFETCH(QString, target);
    QFETCH(QString, page);
    m_form->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    auto* widget = child<QWidget>(m_form, qPrintable(target));
    const auto* label = qobject_cast<QLabel*>(widget);
    // A label is clicked on its first letter, because the space beside a link opens nothing, as
    // clickBesideLinkOpensNothing() checks. A button takes the click at its centre.
    QTest::mouseClick(widget, Qt::LeftButton, {}, label ? onText(label) : widget->rect().center());
    QCOMPARE(m_env->opener.opened, QStringList{page});
    QVERIFY(m_form->isVisible());
}

void TestAboutForm::clickBesideLinkOpensNothing()
{
    m_form->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    for (QLabel* link :
         {child<QLabel>(m_form, "TMSFMXHTMLText2"), child<QLabel>(m_form, "TMSFMXHTMLText5")}) {
        // Two points inside the label but off its text: the right edge at mid height, then the
        // bottom left corner.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() - 2, link->height() / 2));
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() - 2));
    }
    QVERIFY(m_env->opener.opened.isEmpty());
}

void TestAboutForm::closeHides_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Close clicked") << false;
    QTest::newRow("Return on the shown window") << true;
}

void TestAboutForm::closeHides()
{
    QFETCH(bool, byKey);
    // Whatever had the focus when the window was last closed.
    child<QPushButton>(m_form, "Button1")->setFocus();
    m_form->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    // Return goes to whatever holds the focus after open(), so this row depends on open() leaving
    // the focus where Return closes the form. The empty opener list at the end shows that Button1,
    // focused before, was not pressed.
    if (byKey)
        QTest::keyClick(m_form->focusWidget(), Qt::Key_Return);
    else
        QTest::mouseClick(child<QPushButton>(m_form, "Button2"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_env->host.isVisible());
    QVERIFY(m_env->opener.opened.isEmpty());
}

QTEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"
