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

using TFileExists = std::function<bool(const QString&)>;

// The installed data folder of a game whose executable stands in exeFolder:
// exeFolder + relative, cleaned, with a trailing separator.
QString InstalledDataFolder(const QString& exeFolder, const QString& relative);

// The game's own file `name`: beside the executable when it is there, else
// the installed copy when that is there, else beside the executable (the
// place that an error about the missing file then names).
QString OwnFileIn(const QString& exeFolder, const QString& relative, const QString& name, const TFileExists& exists);

// A stored path to one of the game's own files, checked on load. A path
// that names the file `name` and no longer exists (the game was moved or
// reinstalled elsewhere) is taken to the copy the game has now; any other
// path, the player's own choices among them, comes back unchanged, and so
// does the stale path when the game has no copy either.
QString FindMovedOwnFile(const QString& stored, const QString& exeFolder, const QString& relative,
    const QString& name, const TFileExists& exists);

// The same for the running program, from its own folder and the relative
// path of its installed layout.
QString DataFromExe();
QString OwnFile(const QString& name);
QString FindMovedOwnFile(const QString& stored, const QString& name);
