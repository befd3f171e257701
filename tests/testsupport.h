#pragma once
// Shared helpers of the tests: a private settings store, captured error boxes.

#include "platform/application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

// Keeps the tests' settings in a folder of their own and collects the
// messages of the error boxes that would have been shown.
class TTestEnvironment {
public:
    TTestEnvironment()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
        Application->SetErrorSink([this](const QString& message) { Errors.append(message); });
        Application->SetTitle(QStringLiteral("Quiltra"));
    }
    ~TTestEnvironment() { Application->SetErrorSink({}); }

    QString ConfigFolder() const { return FDir.path(); }
    QString SettingsFile() const { return FDir.path() + QStringLiteral("/Tolvenar/Quiltra.conf"); }

    // Forgets every stored setting.
    void ClearSettings()
    {
        QDir(FDir.path() + QStringLiteral("/Tolvenar")).removeRecursively();
    }

    QStringList Errors;

private:
    QTemporaryDir FDir;
};

// The public test corpora stand beside the repository (../shared/testdata);
// a clone without them skips the tests that read them.
#define REQUIRE_TESTDATA(path)                                                                   \
    do {                                                                                         \
        if (!QFileInfo::exists(QStringLiteral(QUILTRA_TESTDATA "/" path)))                       \
            QSKIP("test corpus " path " is not beside the repository");                          \
    } while (false)

// A scratch folder for files a test writes, gone with the test.
class TScratchFolder {
public:
    bool IsValid() const { return FDir.isValid(); }
    QString Folder() const { return FDir.path(); }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    bool Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir FDir;
};
