// Finding the game's own files beside the executable, in an installed tree,
// and after the game was moved.

#include "platform/datafiles.h"
#include "platform/resources.h"
#include "testsupport.h"

#include <QSet>
#include <QtTest>

namespace {

TFileExists Present(const QStringList& files)
{
    const QSet<QString> set(files.begin(), files.end());
    return [set](const QString& path) { return set.contains(path); };
}

} // namespace

class TestDataFiles : public QObject {
    Q_OBJECT

private slots:
    void installedFolderIsFoundFromTheExecutable_data()
    {
        QTest::addColumn<QString>("exeFolder");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("folder");
        QTest::newRow("games") << "/usr/games/" << "../share/quiltra" << "/usr/share/quiltra/";
        QTest::newRow("bin, no separator") << "/opt/q/bin" << "../share/quiltra" << "/opt/q/share/quiltra/";
        QTest::newRow("deeper") << "/usr/lib/games/x/" << "../../../share/quiltra" << "/usr/share/quiltra/";
        QTest::newRow("no executable folder") << "" << "../share/quiltra" << "";
    }

    void installedFolderIsFoundFromTheExecutable()
    {
        QFETCH(QString, exeFolder);
        QFETCH(QString, relative);
        QFETCH(QString, folder);
        QCOMPARE(InstalledDataFolder(exeFolder, relative), folder);
    }

    void ownFileIsLookedForBesideTheExecutableThenInstalled_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("found");
        QTest::newRow("build tree: beside the executable")
            << QStringList { "/b/bin/press.wav" } << "/b/bin/press.wav";
        QTest::newRow("installed: share/quiltra")
            << QStringList { "/usr/share/quiltra/press.wav" } << "/usr/share/quiltra/press.wav";
        QTest::newRow("both: beside the executable wins")
            << QStringList { "/usr/games/press.wav", "/usr/share/quiltra/press.wav" } << "/usr/games/press.wav";
        QTest::newRow("nowhere: beside the executable, as always")
            << QStringList {} << "/usr/games/press.wav";
    }

    void ownFileIsLookedForBesideTheExecutableThenInstalled()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        const QString exe = found.startsWith("/b/") ? "/b/bin/" : "/usr/games/";
        QCOMPARE(OwnFileIn(exe, "../share/quiltra", "press.wav", Present(present)), found);
    }

    void storedPathsOnLoad_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("loaded");
        const QStringList installed { "/new/usr/share/quiltra/win.wav", "/new/usr/share/quiltra/music.mid" };
        QTest::newRow("own file of the old place -> installed copy")
            << "/old/usr/share/quiltra/win.wav" << "win.wav" << installed << "/new/usr/share/quiltra/win.wav";
        QTest::newRow("own file stored with other case and separators")
            << "C:\\Games\\Quiltra\\MUSIC.MID" << "music.mid" << installed << "/new/usr/share/quiltra/music.mid";
        QTest::newRow("own file still there is kept")
            << "/old/usr/share/quiltra/win.wav" << "win.wav"
            << (installed + QStringList { "/old/usr/share/quiltra/win.wav" }) << "/old/usr/share/quiltra/win.wav";
        QTest::newRow("player's own file is kept")
            << "/home/me/cheer.wav" << "win.wav" << (installed + QStringList { "/home/me/cheer.wav" })
            << "/home/me/cheer.wav";
        QTest::newRow("player's own missing file is kept")
            << "/home/me/gone.wav" << "win.wav" << installed << "/home/me/gone.wav";
        QTest::newRow("a missing file of the own name counts as the game's")
            << "/home/me/win.wav" << "win.wav" << installed << "/new/usr/share/quiltra/win.wav";
        QTest::newRow("another effect's name is the player's choice")
            << "/old/usr/share/quiltra/press.wav" << "win.wav" << installed << "/old/usr/share/quiltra/press.wav";
        QTest::newRow("empty stays empty") << "" << "win.wav" << installed << "";
        QTest::newRow("no copy now: the stored path stays")
            << "/old/usr/share/quiltra/win.wav" << "win.wav" << QStringList {} << "/old/usr/share/quiltra/win.wav";
    }

    void storedPathsOnLoad()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QStringList, present);
        QFETCH(QString, loaded);
        QCOMPARE(FindMovedOwnFile(stored, "/new/usr/games/", "../share/quiltra", name, Present(present)), loaded);
    }

    // The build tree keeps its files beside the programs, tests included.
    void runningProgramFindsItsFilesBesideItself()
    {
        for (const char* name : { "Sample.bmp", "music.mid", "press.wav", "win.wav" }) {
            QCOMPARE(OwnFile(QLatin1String(name)), ExeFolder() + QLatin1String(name));
            QVERIFY(QFileInfo::exists(OwnFile(QLatin1String(name))));
        }
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "test_datafiles.moc"
