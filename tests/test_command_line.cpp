// What the game answers on its command line before it opens a window.

#include "shell/command_line.h"

#include <QtTest>

// Tests CommandLineReply, which maps the argument list to an optional reply. An empty optional
// means the game starts; otherwise it holds the text to print. Each data row names the expected
// kind of reply. replies() checks help text by its usage line, options and piece range, and checks
// version text exactly against ProgramVersion.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void replies_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reply"); // "help", "version" or "" to start the game
        QTest::newRow("nothing") << QStringList { "quiltra" } << "";
        QTest::newRow("--help") << QStringList { "quiltra", "--help" } << "help";
        QTest::newRow("-h") << QStringList { "quiltra", "-h" } << "help";
        QTest::newRow("--version") << QStringList { "quiltra", "--version" } << "version";
        QTest::newRow("-v") << QStringList { "quiltra", "-v" } << "version";
        // When both options are present, the one met first decides the reply.
        QTest::newRow("first of the two wins") << QStringList { "quiltra", "--version", "--help" } << "version";
        QTest::newRow("after other arguments") << QStringList { "quiltra", "picture.bmp", "--help" } << "help";
        QTest::newRow("unknown option is ignored") << QStringList { "quiltra", "--fullscreen" } << "";
        QTest::newRow("a file name is ignored") << QStringList { "quiltra", "/tmp/a.bmp" } << "";
        // Anything after "--" is not read as an option.
        QTest::newRow("after --") << QStringList { "quiltra", "--", "--help" } << "";
        // A single element is taken as the program name, so "--help" there is skipped.
        QTest::newRow("the program name itself") << QStringList { "--help" } << "";
        QTest::newRow("no arguments at all") << QStringList {} << "";
        // Platform options such as "-platform xcb" produce no reply here.
        QTest::newRow("Qt's own options are not ours") << QStringList { "quiltra", "-platform", "xcb" } << "";
    }

    void replies()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reply);
        const std::optional<QString> text = CommandLineReply(arguments);
        if (reply.isEmpty()) {
            // On failure, the unexpected reply is printed as the message.
            QVERIFY2(!text, qPrintable(text.value_or(QString())));
        } else if (reply == "help") {
            QVERIFY(text);
            QVERIFY(text->startsWith("Usage: quiltra"));
            QVERIFY(text->contains("--version"));
            // The pieces a game may have: 2 x 2 to 40 x 40.
            QVERIFY2(text->contains("into 4 to 1,600\npieces"), qPrintable(*text));
            QVERIFY(text->endsWith('\n'));
        } else {
            QCOMPARE(text.value_or(QString()), QStringLiteral("Quiltra %1\n").arg(ProgramVersion()));
        }
    }

    // The version is the build's, three numbers as the package has it.
    void versionIsTheBuilds()
    {
        // Exactly three dot-separated numbers, for example 1.4.2, with nothing before or after
        // them.
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(ProgramVersion()).hasMatch());
        QVERIFY(ProgramVersion() != "0.0.0");
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
