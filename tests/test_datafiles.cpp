// Finding the game's own files beside the executable, in an installed tree,
// and after the game was moved.

#include "platform/datafiles.h"
#include "platform/resources.h"
#include "testsupport.h"

#include <QSet>
#include <QtTest>

namespace {

// Turns a list of paths into the existence test the lookup functions take. The set is captured by
// value, so the test stays valid after the list is gone, and a path counts only if it equals a
// listed string exactly.
TFileExists Present(const QStringList& files)
{
    const QSet<QString> set(files.begin(), files.end());
    return [set](const QString& path) { return set.contains(path); };
}

// The seven own-file names in the order the stored settings use, index 0 the music and 1 to 6 the
// effects. storedPathsOnLoad pairs stored[i] with Names()[i], so each row's lists hold seven paths
// in this order, and the indices passed to with() refer to it, 0 for music.mid and 6 for win.wav.
const QStringList& Names()
{
    static const QStringList names { "music.mid", "press.wav", "release.wav", "fixed.wav", "error.wav",
        "rotate.wav", "win.wav" };
    return names;
}

} // namespace

class TestDataFiles : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the executable's folder, the relative data path and the folder expected. The
    // second row shows a folder with no trailing separator still joins: /opt/q/bin with
    // ../share/quiltra gives /opt/q/share/quiltra/, and each non-empty result ends in a separator.
    void installedFolderIsFoundFromTheExecutable_data()
    {
        QTest::addColumn<QString>("exeFolder");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("folder");
        QTest::newRow("games") << "/usr/games/" << "../share/quiltra" << "/usr/share/quiltra/";
        QTest::newRow("bin, no separator") << "/opt/q/bin" << "../share/quiltra" << "/opt/q/share/quiltra/";
        // Three ".." steps climb from /usr/lib/games/x/ to /usr/ before share/quiltra is added.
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

    // Rows list the files that exist and the path expected back; the executable's folder is not a
    // column but is derived from the expected path in the test.
    void ownFileIsLookedForBesideTheExecutableThenInstalled_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("found");
        QTest::newRow("build tree: beside the executable")
            << QStringList { "/b/bin/press.wav" } << "/b/bin/press.wav";
        QTest::newRow("installed: share/quiltra")
            << QStringList { "/usr/share/quiltra/press.wav" } << "/usr/share/quiltra/press.wav";
        // With a copy in both places, the one beside the executable wins, so a build tree's files
        // are used before an installed copy.
        QTest::newRow("both: beside the executable wins")
            << QStringList { "/usr/games/press.wav", "/usr/share/quiltra/press.wav" } << "/usr/games/press.wav";
        // When the file exists nowhere, the path beside the executable is still returned, so a
        // caller always gets a path to open or report.
        QTest::newRow("nowhere: beside the executable, as always")
            << QStringList {} << "/usr/games/press.wav";
    }

    void ownFileIsLookedForBesideTheExecutableThenInstalled()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        // Rows whose expected path starts with /b/ run from /b/bin/ and all others from
        // /usr/games/; a new row must fit this rule or the lookup starts from the wrong folder.
        const QString exe = found.startsWith("/b/") ? "/b/bin/" : "/usr/games/";
        QCOMPARE(OwnFileIn(exe, "../share/quiltra", "press.wav", Present(present)), found);
    }

    // The seven settings that name the game's own files, as a table row:
    // the game folder recorded with them, the stored paths, the files
    // present now, the paths loaded. The game now runs from /new/usr/games/.
    void storedPathsOnLoad_data()
    {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("loaded");
        // The current and old installed folders, each its executable folder plus ../share/quiltra:
        // /new/usr/games/ gives now, /old/usr/games/ gives old.
        const QString now = "/new/usr/share/quiltra/";
        const QString old = "/old/usr/share/quiltra/";
        const QString oldExe = "/old/usr/games/";
        auto in = [](const QString& folder) {
            QStringList paths;
            for (const QString& name : Names())
                paths << folder + name;
            return paths;
        };
        // Returns a copy with one entry replaced; taking the list by value leaves the caller's
        // list as it was, so calls nest to replace several entries.
        auto with = [](QStringList paths, int i, const QString& path) {
            paths[i] = path;
            return paths;
        };
        const QString usb = "/media/me/stick/";
        // Six effects in the player's own folder, with only the music still pointing into the old
        // installed folder.
        QStringList ownSounds = in("/home/me/fx/");
        ownSounds[0] = old + "music.mid";

        // The old installed folder holds none of the files now and the current one holds all, so
        // every path moves.
        QTest::newRow("moved install: all to the installed copies") << oldExe << in(old) << in(now) << in(now);
        // The recorded folder and paths use backslashes, a drive letter and an upper-case
        // MUSIC.MID, yet every path is still moved to the current copies.
        QTest::newRow("written on Windows, other case") << "C:\\Games\\Quiltra\\"
            << in("C:\\Games\\Quiltra\\").replaceInStrings("music.mid", "MUSIC.MID") << in(now) << in(now);
        QTest::newRow("a build tree that moved")
            << "/home/me/quiltra/build/bin" << in("/home/me/quiltra/build/bin/") << in(now) << in(now);
        QTest::newRow("old place still there: kept") << oldExe << in(old) << (in(old) + in(now)) << in(old);
        QTest::newRow("every path current") << "/new/usr/games/" << in(now) << in(now) << in(now);
        QTest::newRow("own sounds in an offline folder: kept")
            << "/new/usr/games/" << with(with(in(now), 1, usb + "press.wav"), 2, usb + "release.wav") << in(now)
            << with(with(in(now), 1, usb + "press.wav"), 2, usb + "release.wav");
        // Only the music lay in the recorded folder and it is gone, so it alone moves; the
        // player's six effects, all present, stay.
        QTest::newRow("moved with all six sounds own: the music too")
            << oldExe << ownSounds << (in(now) + in("/home/me/fx/")) << with(in("/home/me/fx/"), 0, now + "music.mid");
        QTest::newRow("moved with all six sounds own and offline")
            << oldExe << ownSounds << in(now) << with(in("/home/me/fx/"), 0, now + "music.mid");
        // Six files of the old folder still exist and only win.wav is missing there, so win.wav
        // alone moves to the current folder.
        QTest::newRow("a lone stale default among current ones")
            << oldExe << in(old) << (in(now) + with(in(old), 6, "/elsewhere")) << with(in(old), 6, now + "win.wav");
        QTest::newRow("player's own file kept among moved ones")
            << oldExe << with(in(old), 6, "/home/me/cheer.wav") << (in(now) << "/home/me/cheer.wav")
            << with(in(now), 6, "/home/me/cheer.wav");
        QTest::newRow("player's own missing file kept among moved ones")
            << oldExe << with(in(old), 6, "/home/me/gone.wav") << in(now) << with(in(now), 6, "/home/me/gone.wav");
        // Setting 6 points at the old press.wav rather than win.wav and moves to the current
        // press.wav: the stored file name is what gets mapped, not the name the setting pairs it
        // with.
        QTest::newRow("another own file chosen for an effect: its copy")
            << oldExe << with(in(old), 6, old + "press.wav") << in(now) << with(in(now), 6, now + "press.wav");
        QTest::newRow("own-named files outside the recorded folder are the player's")
            << oldExe << in(usb) << in(now) << in(usb);
        QTest::newRow("a lone missing file of the own name is the player's")
            << "/new/usr/games/" << with(in(now), 0, "/home/me/tunes/music.mid") << in(now)
            << with(in(now), 0, "/home/me/tunes/music.mid");
        QTest::newRow("empty stays empty") << oldExe << with(in(old), 3, "") << in(now) << with(in(now), 3, "");
        QTest::newRow("no copy now: the stored paths stay") << oldExe << in(old) << QStringList {} << in(old);
        // Settings saved before the folder was recorded.
        QTest::newRow("nothing recorded: untouched defaults, all gone") << "" << in(old) << in(now) << in(now);
        // With no recorded folder the old game folder has to be inferred from the stored paths:
        // here six share one gone folder with copies now, so those six move while the player's
        // click.wav stays.
        QTest::newRow("nothing recorded: one own file elsewhere kept, the old folder's mended")
            << "" << with(in(old), 1, "/home/me/click.wav") << (in(now) << "/home/me/click.wav")
            << with(in(now), 1, "/home/me/click.wav");
        QTest::newRow("nothing recorded: one own file gone too, still only the old folder's mended")
            << "" << with(in(old), 1, "/home/me/click.wav") << in(now) << with(in(now), 1, "/home/me/click.wav");
        // Three old-folder paths against four own paths on a missing stick name no clear game
        // folder, so nothing moves although copies exist now.
        QTest::newRow("nothing recorded: four own sounds on a gone stick, three in the old folder: which was the game's is unknown, all kept")
            << "" << with(with(with(with(in(old), 1, usb + "press.wav"), 2, usb + "release.wav"), 3, usb + "fixed.wav"), 4, usb + "error.wav")
            << in(now) << with(with(with(with(in(old), 1, usb + "press.wav"), 2, usb + "release.wav"), 3, usb + "fixed.wav"), 4, usb + "error.wav");
        // Two files of the old folder still exist, so it is not taken for a moved game and every
        // path is kept, the missing ones included.
        QTest::newRow("nothing recorded: an old folder partly there is no old game's")
            << "" << with(in(old), 6, "/home/me/cheer.wav") << (in(now) << old + "win.wav" << old + "press.wav")
            << with(in(old), 6, "/home/me/cheer.wav");
        QTest::newRow("nothing recorded: six on a gone stick, the tune in the game's present folder, kept")
            << "" << with(in(usb), 0, now + "music.mid") << in(now) << with(in(usb), 0, now + "music.mid");
        // Only three paths, the music, rotate and win, lie in the old folder while four own files
        // exist, so nothing is moved.
        QTest::newRow("nothing recorded: three of the old folder's among own files present, a minority, kept")
            << "" << with(with(with(with(in(old), 1, "/home/me/a.wav"), 2, "/home/me/b.wav"), 3, "/home/me/c.wav"), 4, "/home/me/d.wav")
            << (in(now) << "/home/me/a.wav" << "/home/me/b.wav" << "/home/me/c.wav" << "/home/me/d.wav")
            << with(with(with(with(in(old), 1, "/home/me/a.wav"), 2, "/home/me/b.wav"), 3, "/home/me/c.wav"), 4, "/home/me/d.wav");
        QTest::newRow("nothing recorded: own sounds in an offline folder, kept")
            << "" << with(with(in(now), 1, usb + "press.wav"), 2, usb + "release.wav") << in(now)
            << with(with(in(now), 1, usb + "press.wav"), 2, usb + "release.wav");
    }

    // Pairs each stored path with its own name by position and runs the lookup as from
    // /new/usr/games/, with the relative data path the rows' folders assume.
    void storedPathsOnLoad()
    {
        QFETCH(QString, recorded);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, present);
        QFETCH(QStringList, loaded);
        std::vector<TStoredOwnFile> files;
        for (int i = 0; i < stored.size(); ++i)
            files.push_back({ stored[i], Names()[i] });
        QCOMPARE(FindMovedOwnFiles(files, recorded, "/new/usr/games/", "../share/quiltra", Present(present)), loaded);
    }

    // The build tree keeps its files beside the programs, tests included.
    void runningProgramFindsItsFilesBesideItself()
    {
        // Both the path and the file's presence are checked, so the build must put these four
        // files beside the test executable.
        for (const char* name : { "Sample.bmp", "music.mid", "press.wav", "win.wav" }) {
            QCOMPARE(OwnFile(QLatin1String(name)), ExeFolder() + QLatin1String(name));
            QVERIFY(QFileInfo::exists(OwnFile(QLatin1String(name))));
        }
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "test_datafiles.moc"
