#pragma once
// Shared helpers of the tests: a private settings store, captured error boxes,
// modal dialogs answered from a timer.

#include "platform/application.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

// Keeps the tests' settings in a folder of their own and collects the
// messages of the error boxes that would have been shown.
class TTestEnvironment {
public:
    TTestEnvironment()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
        // The player's data folder (the unfinished game) is the test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(FDir.path() + QStringLiteral("/data")));
        Application->SetErrorSink([this](const QString& message) { Errors.append(message); });
        Application->SetTitle(QStringLiteral("Quiltra"));
    }
    ~TTestEnvironment() { Application->SetErrorSink({}); }

    QString ConfigFolder() const { return FDir.path(); }
    QString SettingsFile() const { return FDir.path() + QStringLiteral("/Tolvenar/Quiltra.conf"); }
    QString DataFolder() const { return FDir.path() + QStringLiteral("/data"); }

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

// Answers every modal dialog that comes up while it lives, each one once, with
// the given function. A failed check inside an answer returns from the answer
// with the dialog still open; so does an answer that clicks a button the
// dialog refuses. Left alone, exec() would then wait for ctest's timeout. So
// once the test has failed, or a dialog outlives its answer by openLimitMs,
// the driver fails the test and closes that dialog and every later one.
class TModalDriver : public QObject {
public:
    explicit TModalDriver(std::function<void(QWidget*)> answer, int openLimitMs = 30000)
        : FAnswer(std::move(answer)), FOpenLimit(openLimitMs)
    {
        FTimer.setInterval(20);
        connect(&FTimer, &QTimer::timeout, this, &TModalDriver::Poll);
        FTimer.start();
    }

    // The captions of the dialogs met, in order.
    QStringList Seen;

    // Hiding leaves exec() even where done() would refuse (an empty name).
    static void Dismiss(QWidget* modal)
    {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->hide();
        else
            modal->close();
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            FLast = nullptr;
            return;
        }
        if (modal != FLast) {
            FLast = modal;
            FDeadline.setRemainingTime(FOpenLimit);
            Seen << modal->windowTitle();
            if (!QTest::currentTestFailed())
                FAnswer(modal);
        } else if (FDeadline.hasExpired() && !QTest::currentTestFailed()) {
            QTest::qFail(qPrintable(QStringLiteral("the dialog \"%1\" stayed open after its answer").arg(modal->windowTitle())),
                __FILE__, __LINE__);
        }
        if (QTest::currentTestFailed() && FLast && QApplication::activeModalWidget() == FLast)
            Dismiss(FLast);
    }

    std::function<void(QWidget*)> FAnswer;
    int FOpenLimit;
    QTimer FTimer;
    QPointer<QWidget> FLast;
    QDeadlineTimer FDeadline;
};

// Makes files and folders read-only for whoever runs the test, and writable
// again when it goes: by their modes for a user, by the immutable flag for
// root, whom modes do not stop. Works() says whether they really are.
class TReadOnly {
public:
    explicit TReadOnly(const QStringList& paths)
    {
        for (const QString& path : paths) {
            const QFileInfo info(path);
            FPaths << std::make_pair(path, info.permissions());
            if (!Immutable(path, true))
                QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther
                        | (info.isDir() ? QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther : QFileDevice::Permissions()));
        }
    }
    ~TReadOnly()
    {
        for (const auto& [path, permissions] : FPaths) {
            Immutable(path, false);
            QFile::setPermissions(path, permissions);
        }
    }
    bool Works() const
    {
        for (const auto& [path, permissions] : FPaths) {
            if (QFileInfo(path).isDir()) {
                QFile probe(path + QStringLiteral("/.probe"));
                if (probe.open(QIODevice::WriteOnly)) {
                    probe.close();
                    probe.remove();
                    return false;
                }
            } else {
                QFile probe(path);
                if (probe.open(QIODevice::Append))
                    return false;
            }
        }
        return true;
    }

private:
    static bool Immutable(const QString& path, bool on)
    {
#ifdef Q_OS_LINUX
        if (::geteuid() != 0)
            return false;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
#else
        Q_UNUSED(path);
        Q_UNUSED(on);
        return false;
#endif
    }

    QList<std::pair<QString, QFile::Permissions>> FPaths;
};
