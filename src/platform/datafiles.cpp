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

QString FindMovedOwnFile(const QString& stored, const QString& exeFolder, const QString& relative,
    const QString& name, const TFileExists& exists)
{
    if (stored.isEmpty() || LastPart(stored).compare(name, Qt::CaseInsensitive) != 0 || exists(stored))
        return stored;
    const QString current = OwnFileIn(exeFolder, relative, name, exists);
    return exists(current) ? current : stored;
}

QString DataFromExe() { return QStringLiteral(QUILTRA_DATA_FROM_EXE); }

QString OwnFile(const QString& name) { return OwnFileIn(ExeFolder(), DataFromExe(), name, ExistsOnDisk); }

QString FindMovedOwnFile(const QString& stored, const QString& name)
{
    return FindMovedOwnFile(stored, ExeFolder(), DataFromExe(), name, ExistsOnDisk);
}
