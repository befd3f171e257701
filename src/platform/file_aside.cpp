#include "platform/file_aside.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// Enough for years of damaged files; past it the file stays where it is.
constexpr int MaxAsideNames = 99;

} // namespace

bool RenameWithoutReplacing(const QString& from, const QString& to)
{
#if defined(Q_OS_LINUX)
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: looked at first, which is as good as
    // it gets there.
    struct stat info {};
    if (::lstat(b.constData(), &info) == 0 || errno != ENOENT)
        return false;
    return ::rename(a.constData(), b.constData()) == 0;
#else
    // Refuses a name already taken; never copies a file that is not one.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink() || !QFileInfo(from).isFile())
        return false;
    return QFile::rename(from, to);
#endif
}

QString AsideName(const QString& file, int n)
{
    return file + (n <= 1 ? QStringLiteral(".bad") : QStringLiteral(".bad-%1").arg(n));
}

QString MoveAside(const QString& file, const std::function<bool(const QString& from, const QString& to)>& rename)
{
    for (int n = 1; n <= MaxAsideNames; ++n) {
        const QString name = AsideName(file, n);
        if (rename(file, name))
            return name;
    }
    return QString();
}
