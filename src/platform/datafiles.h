#pragma once
// Where the game's own files are found: the start picture, the six effects
// and the tune. They stand beside the executable in the build tree and in a
// portable folder; an installed game keeps them in share/quiltra, found from
// the executable's folder by a fixed relative path so that the whole tree
// may be moved. Nothing here touches a window or the file system directly
// except the functions at the end that name the running program.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

using TFileExists = std::function<bool(const QString&)>;

// The installed data folder of a game whose executable stands in exeFolder:
// exeFolder + relative, cleaned, with a trailing separator.
QString InstalledDataFolder(const QString& exeFolder, const QString& relative);

// The game's own file `name`: beside the executable when it is there, else
// the installed copy when that is there, else beside the executable (the
// place that an error about the missing file then names).
QString OwnFileIn(const QString& exeFolder, const QString& relative, const QString& name, const TFileExists& exists);

// A stored path to one of the game's own files, checked on load.
struct TStoredOwnFile {
    QString Path; // as stored
    QString Name; // the own file it defaults to, "press.wav"
};

// The stored paths as they are to be loaded. A stored path is mended only
// when it provably named one of the game's own files: it lies in the folder
// of the game that saved the settings (recordedExeFolder, stored beside them)
// or in that game's installed data folder, it ends in an own file's name, it
// is no longer there, and the game now has a copy of that file: it then
// becomes that copy. Settings saved before the folder was recorded (an empty
// recordedExeFolder) are mended in the one folder that holds most of the
// paths, each its own setting's own file, none of them there any more, and
// only when no path lies in the game's present folders. Every other path, the player's own choices among
// them, comes back unchanged, whether its file is there or not.
QStringList FindMovedOwnFiles(const std::vector<TStoredOwnFile>& stored, const QString& recordedExeFolder,
    const QString& exeFolder, const QString& relative, const TFileExists& exists);

// The same for the running program, from its own folder and the relative
// path of its installed layout.
QString DataFromExe();
QString OwnFile(const QString& name);
QStringList FindMovedOwnFiles(const std::vector<TStoredOwnFile>& stored, const QString& recordedExeFolder);
// The folder to record beside the settings: the running game's own, with a
// trailing separator.
QString GameFolder();
