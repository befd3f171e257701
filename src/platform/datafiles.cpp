#include "platform/datafiles.h"

#include "platform/resources.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#ifndef QUILTRA_DATA_FROM_EXE
#define QUILTRA_DATA_FROM_EXE "../share/quiltra"
#endif

namespace {

QString WithSeparator(QString folder)
{
    folder = QDir::toNativeSeparators(folder);
    if (!folder.isEmpty() && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

bool ExistsOnDisk(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// The last part of a path in either separator, for settings written on
// another system or by an older build.
QString LastPart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// A folder as a key that ignores the separator and, for settings written on
// Windows, the case; never empty for a stale path ("/" at least).
QString FolderKey(const QString& folder)
{
    QString key = folder;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!key.endsWith(QLatin1Char('/')))
        key += QLatin1Char('/');
    return key.toLower();
}

} // namespace

QString InstalledDataFolder(const QString& exeFolder, const QString& relative)
{
    if (exeFolder.isEmpty())
        return QString();
    return WithSeparator(QDir::cleanPath(QDir::fromNativeSeparators(exeFolder) + QLatin1Char('/') + relative));
}

QString OwnFileIn(const QString& exeFolder, const QString& relative, const QString& name, const TFileExists& exists)
{
    const QString beside = WithSeparator(exeFolder) + name;
    if (exists(beside))
        return beside;
    const QString installed = InstalledDataFolder(exeFolder, relative);
    if (!installed.isEmpty() && exists(installed + name))
        return installed + name;
    return beside;
}

QStringList FindMovedOwnFiles(const std::vector<TStoredOwnFile>& stored, const QString& recordedExeFolder,
    const QString& exeFolder, const QString& relative, const TFileExists& exists)
{
    // Each path split into its folder and the own file it names, if any.
    struct TSplit {
        QString Folder; // key; empty when the path names no own file
        QString Own;    // the own file's name as the game spells it
    };
    std::vector<TSplit> split;
    for (const TStoredOwnFile& file : stored) {
        TSplit s;
        const QString last = LastPart(file.Path);
        for (const TStoredOwnFile& own : stored)
            if (!file.Path.isEmpty() && last.compare(own.Name, Qt::CaseInsensitive) == 0) {
                s.Folder = FolderKey(file.Path.left(file.Path.size() - last.size()));
                s.Own = own.Name;
                break;
            }
        split.push_back(s);
    }

    // The folders the settings' own files were written in.
    QStringList ownFolders;
    if (!recordedExeFolder.isEmpty()) {
        ownFolders << FolderKey(recordedExeFolder)
                   << FolderKey(InstalledDataFolder(QDir::fromNativeSeparators(recordedExeFolder), relative));
    } else {
        // Nothing recorded: the settings come from a build that wrote every
        // own file into the one folder it ran from. A folder is taken for
        // that old game's when most of the paths (each the own file of its
        // own setting) lie in it and none of them is there any more. Not when
        // a second gone folder holds two or more such paths (which of them
        // was the game's cannot be told), nor when any path lies where the
        // game is now: settings that name the game's present folder were
        // written by it there, so a gone folder of theirs holds the player's
        // files (a stick not plugged in), never an older game's. A player's
        // own choices elsewhere do not count against the folder; they are
        // left as they are.
        const QStringList nowFolders { FolderKey(WithSeparator(exeFolder)), FolderKey(InstalledDataFolder(exeFolder, relative)) };
        bool knowsPresentFolder = false;
        for (const TSplit& s : split)
            knowsPresentFolder = knowsPresentFolder || (!s.Folder.isEmpty() && nowFolders.contains(s.Folder));
        QStringList goneFolders;
        std::size_t mostOwn = 0;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const QString& folder = split[i].Folder;
            if (folder.isEmpty() || goneFolders.contains(folder))
                continue;
            std::size_t own = 0;
            bool anyThere = false;
            for (std::size_t k = 0; k < stored.size(); ++k) {
                if (split[k].Folder != folder)
                    continue;
                anyThere = anyThere || exists(stored[k].Path);
                if (split[k].Own == stored[k].Name)
                    ++own;
            }
            if (!anyThere && own >= 2) {
                goneFolders << folder;
                mostOwn = own;
            }
        }
        if (!knowsPresentFolder && goneFolders.size() == 1 && mostOwn * 2 > stored.size())
            ownFolders << goneFolders.first();
    }

    QStringList loaded;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        QString path = stored[i].Path;
        if (!split[i].Folder.isEmpty() && ownFolders.contains(split[i].Folder) && !exists(path)) {
            const QString current = OwnFileIn(exeFolder, relative, split[i].Own, exists);
            if (exists(current))
                path = current;
        }
        loaded << path;
    }
    return loaded;
}

QString DataFromExe() { return QStringLiteral(QUILTRA_DATA_FROM_EXE); }

QString OwnFile(const QString& name) { return OwnFileIn(ExeFolder(), DataFromExe(), name, ExistsOnDisk); }

QStringList FindMovedOwnFiles(const std::vector<TStoredOwnFile>& stored, const QString& recordedExeFolder)
{
    return FindMovedOwnFiles(stored, recordedExeFolder, ExeFolder(), DataFromExe(), ExistsOnDisk);
}

QString GameFolder() { return WithSeparator(ExeFolder()); }
