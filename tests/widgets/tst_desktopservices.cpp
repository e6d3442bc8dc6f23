/*
 * Checks message boxes, copying to the clipboard and the opening of addresses without using the
 * real desktop. Recording objects take the place of the clipboard, the opener and the messages: a
 * test makes them first, calls the plain functions, then reads what was recorded. The boxes
 * themselves are built and inspected but not shown.
 */
#include "fakes.h"
#include "widgets/desktopservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <memory>

// Lets the test table carry the enum in a column and QFETCH read it back.
Q_DECLARE_METATYPE(MessageKind)

class TestDesktopServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxes_data();
    void boxes();
    void copyToClip_data();
    void copyToClip();
    void copyWithoutClipboardDoesNothing();
    void helpersGoThroughSeams();
    void openableUrl_data();
    void openableUrl();
};

void TestDesktopServices::boxes_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("warning") << MessageKind::Warning << "Warning" << QStringList{"OK"};
    QTest::newRow("error") << MessageKind::Error << "Error" << QStringList{"OK"};
    QTest::newRow("information") << MessageKind::Information << "Information" << QStringList{"OK"};
    QTest::newRow("confirm") << MessageKind::Confirmation << "Confirm" << QStringList{"Yes", "No"};
}

void TestDesktopServices::boxes()
{
    QFETCH(MessageKind, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    // The caller owns the box, and the unique_ptr deletes it even when a failed comparison leaves
    // the test early.
    std::unique_ptr<QMessageBox> box(createMessageBox(kind, QStringLiteral("Some text")));
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), QStringLiteral("Some text"));
    QStringList labels;
    // Button texts may carry a mnemonic mark, so "&Yes" must count as "Yes". text() returns a
    // copy, so the button keeps its own.
    for (QAbstractButton* b : box->buttons())
        labels << b->text().remove(u'&');
    // Button order follows the platform's style, so both lists are sorted before they are
    // compared.
    labels.sort();
    buttons.sort();
    QCOMPARE(labels, buttons);
    if (kind == MessageKind::Confirmation) {
        // Closing the question any other way than with Yes must answer No.
        QCOMPARE(box->standardButton(box->escapeButton()), QMessageBox::No);
    }
}

void TestDesktopServices::copyToClip_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Only the break at the end goes; the one between a and b stays.
    QTest::newRow("final line break dropped") << "a\r\nb\r\n"
                                              << "a\r\nb";
    QTest::newRow("leading blanks dropped") << "  a"
                                            << "a";
    QTest::newRow("all blank") << " \t\r\n"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDesktopServices::copyToClip()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    RecordingClipboard clipboard;
    CopyToClip(input);
    // Exactly one write is expected for every row, so blank or empty input still replaces the
    // clipboard's content with empty text.
    QCOMPARE(clipboard.writes, 1);
    QCOMPARE(clipboard.text, expected);
}

void TestDesktopServices::copyWithoutClipboardDoesNothing()
{
    installClipboard(nullptr);
    CopyToClip(QStringLiteral("x")); // must not crash or throw
}

void TestDesktopServices::helpersGoThroughSeams()
{
    RecordingOpener opener;
    RecordingMessages messages;
    // Answers are used in order by the questions alone: q1 gets true and q2 false, although an
    // error and an information message come before them.
    messages.answers = {true, false};
    ShowWebpage(QStringLiteral("https://example.com/a b"));
    ShellOpen(QStringLiteral("/tmp/"));
    TMisc::Open(QStringLiteral("x"));
    // Three calls leave two openings, because the bare name x is refused. The folder path became a
    // file address without its final slash, and the blank in the web address was kept.
    QCOMPARE(opener.opened, (QStringList{"https://example.com/a b", "file:///tmp"}));
    ShowErrorMessage(QStringLiteral("e"));
    ShowInfoMessage(QStringLiteral("i"));
    QVERIFY(ConfirmMessage(QStringLiteral("q1")));
    QVERIFY(!ConfirmMessage(QStringLiteral("q2")));
    QCOMPARE(messages.shown.size(), 4);
    QCOMPARE(messages.shown[0].kind, MessageKind::Error);
    QCOMPARE(messages.shown[1].kind, MessageKind::Information);
}

void TestDesktopServices::openableUrl_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("webpage"); // ShowWebpage hands it on
    QTest::addColumn<bool>("openable");
    QTest::newRow("https address") << "https://www.facebook.com/search/top/?q=a+b" << true << true;
    QTest::newRow("non-ASCII query")
        << QStringLiteral("https://www.facebook.com/search/top/?q=été") << true << true;
    QTest::newRow("http") << "http://example.com/" << false << false;
    // The one row where the columns differ: a file address may be opened, but not by way of
    // ShowWebpage.
    QTest::newRow("file address") << "file:///tmp" << false << true;
    QTest::newRow("bare name") << "x" << false << false;
    QTest::newRow("relative path") << "docs/list.txt" << false << false;
    // A raw path is refused here, while ShellOpen accepts one by turning it into a file address
    // first.
    QTest::newRow("absolute path without scheme") << "/etc/passwd" << false << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
    // The right scheme is not enough; a web address must also name a host.
    QTest::newRow("https without host") << "https:///x" << false << false;
    QTest::newRow("relative file address") << "file:x" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestDesktopServices::openableUrl()
{
    // A crafted phrase must never make the opener look for, or open, a local file.
    QFETCH(QString, target);
    QFETCH(bool, webpage);
    QFETCH(bool, openable);
    // The leading :: is needed because the test function of the same name hides the free function
    // inside this class.
    QCOMPARE(::openableUrl(target).isValid(), openable);
    RecordingOpener opener;
    ShowWebpage(target);
    QCOMPARE(opener.opened.size(), webpage ? 1 : 0);
}

QTEST_MAIN(TestDesktopServices)
#include "tst_desktopservices.moc"
