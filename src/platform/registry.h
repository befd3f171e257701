#pragma once
// The per-user registry. A key "\Software\<Company>\<Product>" is the
// QSettings store of that organisation and application in the platform's
// native format: under HKEY_CURRENT_USER on Windows, an INI file under
// ~/.config on Linux, a property list on macOS. Value names are kept as given.

#include <QString>
#include <memory>

class QSettings;

class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Opens the key; with canCreate false a key that does not exist yet is
    // not opened and the result is false. With canCreate true the result is
    // false only when the store cannot be written.
    bool OpenKey(const QString& key, bool canCreate);
    // Writes what was changed and closes the key; false when the store could
    // not be written (a read-only file, a full disk).
    bool CloseKey();

    bool ValueExists(const QString& name) const;
    QString ReadString(const QString& name) const;
    // Raise ERegistryException naming the value when it holds no 32-bit number.
    int ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;

    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    void DeleteValue(const QString& name);

private:
    std::unique_ptr<QSettings> FSettings;
};
