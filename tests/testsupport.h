#pragma once
// Shared helpers of the tests: a private settings store, captured error boxes.

#include "platform/application.h"

#include <QDir>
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
