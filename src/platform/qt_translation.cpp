#include "platform/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

// Only qtbase: the widgets' dialogs and the platform's button words live
// there, and the game uses no other Qt module with words of its own.
const QString QtCatalog = QStringLiteral("qtbase_zh_TW.qm");

QPointer<QTranslator> Installed;

} // namespace

QString QtTranslationFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtTranslation(const QString& folder)
{
    auto* app = QCoreApplication::instance();
    if (!app || folder.isEmpty())
        return false;
    // Named in full: a catalog missing would otherwise fall back to other
    // files of the folder (qtbase_zh.qm, qtbase.qm).
    const QString file = QDir(folder).filePath(QtCatalog);
    if (!QFileInfo(file).isFile())
        return false;
    auto* translator = new QTranslator(app);
    if (!translator->load(file) || translator->isEmpty()) {
        delete translator;
        return false;
    }
    if (Installed) {
        QCoreApplication::removeTranslator(Installed);
        delete Installed;
    }
    if (!QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    Installed = translator;
    // With the words go the locale's forms: the dates and the file types in
    // the file dialogs, the names of months and days.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    return true;
}
