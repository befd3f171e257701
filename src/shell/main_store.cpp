// The main window's word on the store: when the unfinished game or the
// settings could not be written (a full disk, a read-only data folder or
// settings file), the player is told once, in one box, and the game goes on.
// What failed is kept from the player's eyes but written to the error output
// for whoever looks into it.

#include "platform/application.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/saved_game.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <cstdio>

namespace {

const char* const StoreFailedMessage
    = "遊戲資料無法寫入磁碟（磁碟可能已滿，或資料夾、設定檔不允許寫入），未完成的遊戲、設定或最高紀錄這次沒有存下來；遊戲照常進行。";

// Dynamic properties of the window, so that each window tells once.
constexpr const char* WatchedProperty = "quiltraStoreWatched";
constexpr const char* ToldProperty = "quiltraStoreFailureTold";
constexpr const char* SettingsFailedProperty = "quiltraSettingsFailed";

} // namespace

void TMainForm::ReportStoreFailures()
{
    if (QThread::currentThread() != thread()) {
        // From the keeper's thread: taken up by the window's own.
        QMetaObject::invokeMethod(this, [this] { ReportStoreFailures(); }, Qt::QueuedConnection);
        return;
    }
    if (!property(WatchedProperty).toBool()) {
        setProperty(WatchedProperty, true);
        QPointer<TMainForm> self(this);
        Keeper().OnFailure = [self] {
            // The window may be gone by the time the word arrives; the
            // pointer is only looked at on the window's thread.
            if (QObject* target = self.data())
                QMetaObject::invokeMethod(target, [self] { if (self) self->ReportStoreFailures(); }, Qt::QueuedConnection);
        };
        Infobank::SaveFailed = [self] {
            if (!self)
                return;
            self->setProperty(SettingsFailedProperty, true);
            self->ReportStoreFailures();
        };
    }
    QStringList failures = FKeeper ? FKeeper->TakeFailures() : QStringList();
    if (property(SettingsFailedProperty).toBool()) {
        setProperty(SettingsFailedProperty, false);
        failures << QStringLiteral("the settings could not be saved");
    }
    if (failures.isEmpty() || property(ToldProperty).toBool())
        return;
    setProperty(ToldProperty, true);
    for (const QString& why : failures)
        std::fprintf(stderr, "Quiltra: %s\n", qPrintable(why));
    Application->ShowException(QString::fromUtf8(StoreFailedMessage));
}
