#include "app/appglobals.h"
#include "fakes.h"
#include "shell/aboutform.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A point on the first letter of a label's text.
QPoint onText(const QLabel* label)
{
    const QFontMetrics metrics(label->font());
    return {metrics.averageCharWidth(), metrics.height() / 2};
}

} // namespace

class TestAboutForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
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
    QTemporaryDir m_folder;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<RecordingOpener> m_opener;
};

void TestAboutForm::initTestCase()
{
    initAppGlobals(m_folder.path(), m_folder.path());
    m_opener = std::make_unique<RecordingOpener>();
    m_main = std::make_unique<QWidget>();
    m_main->setGeometry(200, 150, 641, 483);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    AboutForm = new TAboutForm(m_main.get());
}

void TestAboutForm::init()
{
    m_opener->opened.clear();
}

void TestAboutForm::cleanup()
{
    AboutForm->hide();
}

void TestAboutForm::firstAndLaterShowings()
{
    // The window's first showing in the run: it still has its designed state.
    QCOMPARE(AboutForm->size(), QSize(338, 524));
    QCOMPARE(AboutForm->VersionLabel->text(), QStringLiteral("Version: 1.0.0.0"));
    AboutForm->open();
    QVERIFY(QTest::qWaitForWindowExposed(AboutForm));
    QCOMPARE(AboutForm->VersionLabel->text(), QStringLiteral("Version: 2.0.0.7"));
    QVERIFY(!AboutForm->Image1->pixmap().isNull());
    // 200 + 641 div 2 - 338 div 2, 150 + 483 div 2 - 524 div 2.
    QCOMPARE(AboutForm->pos(), QPoint(200 + 320 - 169, 150 + 241 - 262));
    QCOMPARE(AboutForm->size(), QSize(340, 521));
    AboutForm->close();

    AboutForm->open();
    QVERIFY(QTest::qWaitForWindowExposed(AboutForm));
    QCOMPARE(AboutForm->pos(), QPoint(200 + 320 - 170, 150 + 241 - 260));
    QCOMPARE(AboutForm->size(), QSize(340, 521));
}

void TestAboutForm::versionLabel()
{
    AboutForm->open();
    QCOMPARE(AboutForm->VersionLabel->text(), QStringLiteral("Version: 2.0.0.7"));
    QVERIFY(AboutForm->isModal());
    QVERIFY(AboutForm->windowFlags().testFlag(Qt::FramelessWindowHint));
}

void TestAboutForm::texts()
{
    QCOMPARE(AboutForm->Label1->text(), QStringLiteral("Software Title: Torvane"));
    QCOMPARE(AboutForm->TMSFMXHTMLText1->text(),
             QStringLiteral("Desgined and Developed by Norvalt Software"));
    QCOMPARE(AboutForm->TMSFMXHTMLText6->text(),
             QStringLiteral("Icons licensed for comercial-use free at:"));
    QCOMPARE(AboutForm->Button1->text(), QStringLiteral("Resources"));
    QCOMPARE(AboutForm->Button2->text(), QStringLiteral("Close"));
}

void TestAboutForm::clicksOpenOnePage_data()
{
    QTest::addColumn<QWidget*>("target");
    QTest::addColumn<QString>("page");
    QTest::newRow("Resources") << static_cast<QWidget*>(AboutForm->Button1) << ResourcesURL;
    QTest::newRow("first product") << static_cast<QWidget*>(AboutForm->TMSFMXHTMLText2)
                                   << NorvaltURL + QStringLiteral("apps/quillfen/");
    QTest::newRow("second product") << static_cast<QWidget*>(AboutForm->TMSFMXHTMLText3)
                                    << NorvaltURL + QStringLiteral("apps/tessivo/");
    QTest::newRow("third product") << static_cast<QWidget*>(AboutForm->TMSFMXHTMLText4)
                                   << NorvaltURL + QStringLiteral("apps/marrowline/");
    QTest::newRow("maker's home page")
        << static_cast<QWidget*>(AboutForm->TMSFMXHTMLText5) << NorvaltURL;
    QTest::newRow("icon set") << static_cast<QWidget*>(AboutForm->TMSFMXHTMLText7)
                              << "https://gitlab.gnome.org/GNOME/adwaita-icon-theme";
}

void TestAboutForm::clicksOpenOnePage()
{
    QFETCH(QWidget*, target);
    QFETCH(QString, page);
    AboutForm->open();
    QVERIFY(QTest::qWaitForWindowExposed(AboutForm));
    const auto* label = qobject_cast<QLabel*>(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, label ? onText(label) : target->rect().center());
    QCOMPARE(m_opener->opened, QStringList{page});
    QVERIFY(AboutForm->isVisible());
}

void TestAboutForm::clickBesideLinkOpensNothing()
{
    AboutForm->open();
    QVERIFY(QTest::qWaitForWindowExposed(AboutForm));
    for (QLabel* link : {AboutForm->TMSFMXHTMLText2, AboutForm->TMSFMXHTMLText5}) {
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() - 2, link->height() / 2));
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() - 2));
    }
    QVERIFY(m_opener->opened.isEmpty());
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
    AboutForm->Button1->setFocus();
    AboutForm->open();
    QVERIFY(QTest::qWaitForWindowExposed(AboutForm));
    if (byKey)
        QTest::keyClick(AboutForm->focusWidget(), Qt::Key_Return);
    else
        QTest::mouseClick(AboutForm->Button2, Qt::LeftButton);
    QVERIFY(!AboutForm->isVisible());
    QVERIFY(m_main->isVisible());
    QVERIFY(m_opener->opened.isEmpty());
}

QTEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"
