#include "platform/registry.h"

#include "platform/errors.h"
#include "platform/file_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringList>

namespace {

// "\Software\Tolvenar\Quiltra" -> ("Tolvenar", "Quiltra").
bool SplitKey(const QString& key, QString& organisation, QString& application)
{
    const QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() != 3 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0)
        return false;
    organisation = parts[1];
    application = parts[2];
    return true;
}

// Reads through a value's stored text as a 32-bit number, if it is one.
bool ToInt32(const QVariant& value, int& result)
{
    bool ok = false;
    qlonglong n = 0;
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt
        || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::ULongLong) {
        n = value.toLongLong(&ok);
    } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        n = text.toLongLong(&ok, 10);
        if (!ok && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            n = text.mid(2).toLongLong(&ok, 16);
    }
    // A DWORD holds 0..0xFFFFFFFF; it is read back as a signed 32-bit number.
    if (!ok || n < INT32_MIN || n > qlonglong(UINT32_MAX))
        return false;
    result = static_cast<int>(static_cast<quint32>(n));
    return true;
}

// QSettings reports a parse error only on the first reading of a file (later
// instances share its cached contents), so a file that holds bytes but no
// value at all counts as unreadable too.
bool Unreadable(const QSettings& settings)
{
    if (settings.status() == QSettings::FormatError)
        return true;
    const QFileInfo file(settings.fileName());
    return file.exists() && file.size() > 0 && settings.allKeys().isEmpty();
}

// Far more than the game ever writes (some sixty values; its longest texts
// are what an edit box holds, 32,767 characters, a few of them at most)
// and little enough to be read at once.
constexpr qint64 MaxSettingsFileSize = 4 * 1024 * 1024;
constexpr int MaxSettingsLines = 2000;

// Whether a settings file may be the game's own: text of "[section]" and
// "name=value" lines (and comments), within the bounds above. Anything else
// (another program's file, random bytes, a file grown without bound) is
// kept aside rather than parsed: the parser takes any bytes for values and
// would have them written back, and its time grows with the lines it finds.
bool LooksLikeOurs(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly) || !QFileInfo(fileName).isFile())
        return true; // left for the parser, which takes it as missing
    if (file.size() > MaxSettingsFileSize)
        return false;
    const QByteArray bytes = file.read(MaxSettingsFileSize + 1);
    if (bytes.size() > MaxSettingsFileSize)
        return false;
    int lines = 0;
    // A byte-order mark that an editor may have put first.
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start).trimmed();
        start = end + 1;
        for (const char c : line)
            if (uchar(c) < 0x20 && c != '\t' && c != '\r')
                return false;
        if (line.isEmpty())
            continue;
        if (++lines > MaxSettingsLines)
            return false;
        const char first = line.front();
        if (first == ';' || first == '#')
            continue;
        if (first == '[' ? line.back() != ']' : !line.contains('='))
            return false;
    }
    return true;
}

// The store's file, found without reading it: beside the organisation's own
// file, which is never there (the native format on Linux and other Unix
// systems; elsewhere the store is no file of ours to look into).
QString StoreFileOf(const QString& organisation, const QString& application)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString orgFile = QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation).fileName();
    const QString suffix = organisation + QLatin1String(".conf");
    if (!orgFile.endsWith(suffix))
        return QString();
    return orgFile.chopped(suffix.size()) + organisation + QLatin1Char('/') + application + QLatin1String(".conf");
#else
    Q_UNUSED(organisation);
    Q_UNUSED(application);
    return QString();
#endif
}

// Every save takes the settings' lock file first and waits for it. A lock
// left by a process killed while saving goes by itself when it names a
// process that is gone; one cut short (killed between creating and filling
// it) or naming a number that a live process has since been given would
// hold the save up for half a minute, or for good. Whatever lock no process
// holds open is stale: removal fails while a live writer holds it.
void ClearStaleLock(const QString& settingsFile)
{
    const QString name = settingsFile + QLatin1String(".lock");
    if (!QFileInfo::exists(name))
        return;
    QLockFile lock(name);
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        lock.unlock();
    else if (lock.error() == QLockFile::LockFailedError)
        lock.removeStaleLockFile();
}

} // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    CloseKey();
    QString organisation, application;
    if (!SplitKey(key, organisation, application))
        return false;
    // A file that is not the game's is not even parsed.
    const QString storeFile = StoreFileOf(organisation, application);
    const bool foreign = !storeFile.isEmpty() && !LooksLikeOurs(storeFile);
    if (foreign && !canCreate)
        return false;
    std::unique_ptr<QSettings> settings;
    if (!foreign)
        settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    // A store that cannot be parsed is treated like a key that is not there.
    const bool unreadable = foreign || Unreadable(*settings);
    const bool exists = !unreadable && (!settings->allKeys().isEmpty() || QFileInfo::exists(settings->fileName()));
    if (!canCreate) {
        if (!exists)
            return false;
    } else {
        if (unreadable) {
            // Kept aside rather than overwritten unseen, under a name no
            // earlier such file has.
            const QString file = foreign ? storeFile : settings->fileName();
            settings.reset();
            if (MoveAside(file).isEmpty())
                return false;
            settings = std::make_unique<QSettings>(
                QSettings::NativeFormat, QSettings::UserScope, organisation, application);
        }
        if (!settings->isWritable())
            return false;
        ClearStaleLock(settings->fileName());
    }
    FSettings = std::move(settings);
    return true;
}

bool TRegistry::CloseKey()
{
    bool written = true;
    if (FSettings) {
        FSettings->sync();
        written = FSettings->status() == QSettings::NoError;
        FSettings.reset();
    }
    return written;
}

bool TRegistry::ValueExists(const QString& name) const
{
    return FSettings && FSettings->contains(name);
}

QString TRegistry::ReadString(const QString& name) const
{
    if (!FSettings)
        return {};
    const QVariant value = FSettings->value(name);
    // An INI value with unquoted commas comes back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    QString text = value.toString();
    // Text ends at the first zero character, as a registry string does.
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

int TRegistry::ReadInteger(const QString& name) const
{
    int result = 0;
    if (!FSettings || !ToInt32(FSettings->value(name), result))
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return result;
}

bool TRegistry::ReadBool(const QString& name) const { return ReadInteger(name) != 0; }

void TRegistry::WriteString(const QString& name, const QString& value)
{
    if (FSettings)
        FSettings->setValue(name, value);
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    if (FSettings)
        FSettings->setValue(name, value);
}

void TRegistry::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::DeleteValue(const QString& name)
{
    if (FSettings)
        FSettings->remove(name);
}
