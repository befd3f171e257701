#include "platform/registry.h"

#include "platform/errors.h"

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
    auto settings = std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    // A store that cannot be parsed is treated like a key that is not there.
    const bool unreadable = Unreadable(*settings);
    const bool exists = !unreadable && (!settings->allKeys().isEmpty() || QFileInfo::exists(settings->fileName()));
    if (!canCreate) {
        if (!exists)
            return false;
    } else {
        if (unreadable) {
            // Keep the unreadable file aside rather than overwrite it unseen.
            const QString file = settings->fileName();
            settings.reset();
            QFile::remove(file + QLatin1String(".bad"));
            if (!QFile::rename(file, file + QLatin1String(".bad")))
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
