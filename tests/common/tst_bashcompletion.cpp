/*
 * Generates a bash completion script for an invented program, runs it in a real bash and compares
 * its offers with what each row expects. offers() saves the script to a temporary file, sources
 * it, sets up COMP_WORDS and COMP_CWORD as bash would, calls the completion function and reads
 * COMPREPLY back, one entry to a line. registersTheProgram() looks only at the end of the script's
 * text.
 */
#include "common/bashcompletion.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A made-up program with every kind of option the generator knows.
QString script()
{
    QCommandLineOption hidden(QStringLiteral("secret"), QStringLiteral("Hidden."));
    hidden.setFlags(QCommandLineOption::HiddenFromHelp);
    const QList<QCommandLineOption> options{
        QCommandLineOption(QStringLiteral("colour"), QStringLiteral("Colour."),
                           QStringLiteral("name")),
        QCommandLineOption(QStringLiteral("tags"), QStringLiteral("Tags."), QStringLiteral("list")),
        QCommandLineOption(QStringLiteral("note"), QStringLiteral("Note."), QStringLiteral("text")),
        QCommandLineOption(QStringLiteral("quiet"), QStringLiteral("Quiet.")),
        QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                           QStringLiteral("Help.")),
        hidden,
    };
    // colour takes one value and tags a comma-separated list, which the last member tells apart.
    // note takes a value but has no choices here, so nothing can be offered for it.
    return bashCompletionScript(QStringLiteral("my-prog"), options,
                                {{QStringLiteral("colour"), {"red", "green", "blue"}, false},
                                 {QStringLiteral("tags"), {"a", "b", "c"}, true}});
}

} // namespace

class TestBashCompletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offers_data();
    void offers();
    void registersTheProgram();
};

void TestBashCompletion::offers_data()
{
    // The words as bash splits the line, the last one being completed.
    QTest::addColumn<QStringList>("words");
    // Compared as a list, so each row also fixes the order, which follows the options in script().
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("options") << QStringList{"my-prog", "--"}
                             << QStringList{"--colour", "--tags", "--note", "--quiet", "--help"};
    QTest::newRow("short and long names")
        << QStringList{"my-prog", "-"}
        << QStringList{"--colour", "--tags", "--note", "--quiet", "-h", "--help"};
    QTest::newRow("option by prefix") << QStringList{"my-prog", "--q"} << QStringList{"--quiet"};
    QTest::newRow("hidden option") << QStringList{"my-prog", "--se"} << QStringList{};
    QTest::newRow("values") << QStringList{"my-prog", "--colour", ""}
                            << QStringList{"red", "green", "blue"};
    QTest::newRow("value by prefix")
        << QStringList{"my-prog", "--colour", "g"} << QStringList{"green"};
    // By default bash breaks words at an equals sign, so --colour=b arrives as three words:
    // --colour, = and b.
    QTest::newRow("after an equals sign")
        << QStringList{"my-prog", "--colour", "="} << QStringList{"red", "green", "blue"};
    QTest::newRow("after an equals sign, by prefix")
        << QStringList{"my-prog", "--colour", "=", "b"} << QStringList{"blue"};
    QTest::newRow("list, first item") << QStringList{"my-prog", "--tags", "b"} << QStringList{"b"};
    // bash does not break words at a comma, so the whole list typed so far is one word and each
    // offer has to repeat "a," in front of the new item.
    QTest::newRow("list, after a comma")
        << QStringList{"my-prog", "--tags", "a,"} << QStringList{"a,a", "a,b", "a,c"};
    QTest::newRow("free text") << QStringList{"my-prog", "--note", ""} << QStringList{};
    QTest::newRow("phrase") << QStringList{"my-prog", "--quiet", "wor"} << QStringList{};
    QTest::newRow("after --") << QStringList{"my-prog", "--", "--"} << QStringList{};
}

void TestBashCompletion::offers()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("my-prog"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(script().toUtf8());
    out.close();

    QProcess bash;
    // The argument after the -c text becomes $0, so the script's path is $1 and, after the shift,
    // "$@" holds the row's words. For my-prog --colour g that makes COMP_CWORD 2, the index of g.
    bash.start(QStringLiteral("bash"),
               QStringList{QStringLiteral("-c"),
                           QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); "
                                          "COMP_CWORD=$(($# - 1)); _my_prog; "
                                          "printf '%s\\n' \"${COMPREPLY[@]}\""),
                           QStringLiteral("bash"), file} +
                   words);
    QVERIFY2(bash.waitForFinished(30000), "bash running the completion");
    // The exit code is that of the closing printf, so an error inside the script may show only
    // here.
    QCOMPARE(bash.readAllStandardError(), QByteArray());
    QCOMPARE(bash.exitCode(), 0);
    // With no offers printf still prints one empty line; skipping empty parts turns it into the
    // empty list.
    const QStringList lines =
        QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, offered);
}

void TestBashCompletion::registersTheProgram()
{
    // The function's name has an underscore where the program's has a dash, while the command is
    // registered under its real name.
    QVERIFY(script().endsWith(QStringLiteral("\ncomplete -F _my_prog my-prog\n")));
}

QTEST_GUILESS_MAIN(TestBashCompletion)
#include "tst_bashcompletion.moc"
