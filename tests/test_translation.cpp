// Qt's own words in the game's language: the real file dialogs of the
// picture chooser and the sound pickers, the colour dialog of Preferences and
// the error box, driven as a player meets them. ctest runs this program in a
// Chinese locale and in the C locale: the words must not depend on it.

#include "dialogs/setup.h"
#include "pictures/sel_samp.h"
#include "platform/qt_translation.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

namespace {

// A word of the interface is Chinese when it has a Han character and no
// Latin letter once its keyboard mnemonic, "(&O)", is taken out.
bool IsChinese(const QString& text)
{
    QString bare = text;
    bare.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    bool han = false;
    for (const QChar c : bare) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return false;
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            han = true;
    }
    return han;
}

// "what: text" for every word that is not Chinese, for a readable failure.
QStringList NotChinese(const QList<QPair<QString, QString>>& words)
{
    QStringList wrong;
    for (const auto& [what, text] : words)
        if (!IsChinese(text))
            wrong << QStringLiteral("%1: \"%2\"").arg(what, text);
    return wrong;
}

// The words a player reads in Qt's own file dialog: the labels of its
// fields, its two buttons, the hints of its tool buttons and the headings of
// the file list.
QList<QPair<QString, QString>> FileDialogWords(QFileDialog* dialog)
{
    QList<QPair<QString, QString>> words;
    for (const char* name : { "lookInLabel", "fileNameLabel", "fileTypeLabel" }) {
        auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
        words.append({ QLatin1String(name), label ? label->text() : QStringLiteral("(missing)") });
    }
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    words.append({ QStringLiteral("accept button"), box ? box->button(QDialogButtonBox::Open)->text() : QString() });
    words.append({ QStringLiteral("cancel button"), box ? box->button(QDialogButtonBox::Cancel)->text() : QString() });
    for (const char* name : { "backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton",
             "detailModeButton" }) {
        auto* button = dialog->findChild<QToolButton*>(QLatin1String(name));
        words.append({ QLatin1String(name), button ? button->toolTip() : QStringLiteral("(missing)") });
    }
    if (auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"))) {
        for (int column = 0; column < list->model()->columnCount(); ++column)
            words.append({ QStringLiteral("file list heading %1").arg(column),
                list->model()->headerData(column, Qt::Horizontal).toString() });
    } else {
        words.append({ QStringLiteral("file list"), QStringLiteral("(missing)") });
    }
    return words;
}

// Every label and push button of a dialog that shows a word.
QList<QPair<QString, QString>> VisibleWords(QWidget* dialog)
{
    QList<QPair<QString, QString>> words;
    for (auto* label : dialog->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().trimmed().isEmpty() && label->textFormat() != Qt::RichText)
            words.append({ QStringLiteral("label"), label->text() });
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible() && !button->text().isEmpty())
            words.append({ QStringLiteral("button"), button->text() });
    return words;
}

// Clicks a button later, from the event loop: a dialog it opens then runs
// its own loop outside the modal driver's tick, which can go on answering.
void ClickLater(QAbstractButton* button)
{
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

    void RequireTranslation()
    {
        if (!QFileInfo::exists(QDir(QtTranslationFolder()).filePath(QStringLiteral("qtbase_zh_TW.qm"))))
            QSKIP(qPrintable(QStringLiteral("Qt's Traditional Chinese translation is not installed in %1 "
                                            "(Debian: qt6-translations-l10n)")
                                 .arg(QtTranslationFolder())));
        QVERIFY(InstallQtTranslation());
    }

private slots:
    void initTestCase()
    {
        qInfo("locale: %s (LANG=%s)", qPrintable(QLocale::system().name()), qgetenv("LANG").constData());
    }

    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
    }
    void cleanup()
    {
        delete Env;
        Env = nullptr;
    }

    // Runs first, before any translation is installed.
    void withoutTheTranslationQtStaysEnglish_data()
    {
        QTest::addColumn<QString>("content"); // of qtbase_zh_TW.qm; null: no file
        QTest::addColumn<bool>("folder");      // whether the folder exists
        QTest::newRow("no such folder") << QString() << false;
        QTest::newRow("folder without the file") << QString() << true;
        QTest::newRow("empty file") << QString("") << true;
        QTest::newRow("not a translation") << QString("These are no words.\n") << true;
    }

    void withoutTheTranslationQtStaysEnglish()
    {
        QFETCH(QString, content);
        QFETCH(bool, folder);
        TScratchFolder scratch;
        QVERIFY(scratch.IsValid());
        if (!content.isNull())
            QVERIFY(scratch.Write(QStringLiteral("qtbase_zh_TW.qm"), content.toUtf8()));
        // Another catalog in the folder must not be taken instead.
        QVERIFY(scratch.Write(QStringLiteral("qtbase.qm"), "junk"));
        const QString where = folder ? scratch.Folder() : scratch.Path(QStringLiteral("gone"));
        const QLocale locale;
        QVERIFY(!InstallQtTranslation(where));
        QCOMPARE(QLocale(), locale);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    void openPictureDialogSpeaksChinese()
    {
        RequireTranslation();
        // A picture in the folder the dialog opens: its type is shown in
        // the game's language too.
        TScratchFolder folder;
        QVERIFY(folder.IsValid());
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(folder.Path(QStringLiteral("mine.png"))));
        Infobank::BitmapPath = QDir::toNativeSeparators(folder.Folder());
        TSelSampDlg chooser;
        QStringList wrong;
        bool filesSeen = false;
        TModalDriver driver([&](QWidget* modal) {
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                filesSeen = true;
                // Qt's own dialog, not one of the desktop's: its words are Qt's.
                QVERIFY2(files->findChild<QLabel*>(QStringLiteral("lookInLabel")),
                    "the file dialog is not Qt's own widget dialog");
                auto words = FileDialogWords(files);
                auto* list = files->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
                QVERIFY(list);
                QModelIndex row;
                QVERIFY(QTest::qWaitFor([&] {
                    const auto found = list->model()->match(list->rootIndex().isValid()
                            ? list->model()->index(0, 0, list->rootIndex()) : list->model()->index(0, 0),
                        Qt::DisplayRole, QStringLiteral("mine.png"), 1, Qt::MatchExactly);
                    if (!found.isEmpty())
                        row = found.first();
                    return row.isValid();
                }, 5000));
                wrong = NotChinese(words);
                // The type names the format, "PNG 影像"; the date follows the
                // system's locale, as Qt's file list always does.
                const QString type = row.siblingAtColumn(2).data().toString();
                if (!IsChinese(QString(type).remove(QStringLiteral("PNG"))))
                    wrong << QStringLiteral("type of mine.png: \"%1\"").arg(type);
                files->reject();
                return;
            }
            QCOMPARE(modal, &chooser);
            if (filesSeen)
                chooser.reject();
            else
                ClickLater(chooser.OpenBtn);
        });
        chooser.exec();
        QVERIFY(filesSeen);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QCOMPARE(chooser.FFileName, QString());
    }

    void soundPickerSpeaksChinese()
    {
        RequireTranslation();
        TSetupDialog dialog;
        QStringList wrong;
        bool seen = false;
        TModalDriver driver([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            QVERIFY(files);
            seen = true;
            wrong = NotChinese(FileDialogWords(files));
            files->reject();
        });
        QTest::mouseClick(dialog.ChangeBtn[0], Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void colourDialogSpeaksChinese()
    {
        RequireTranslation();
        TSetupDialog dialog;
        QStringList wrong;
        int words = 0;
        TModalDriver driver([&](QWidget* modal) {
            auto* colours = qobject_cast<QColorDialog*>(modal);
            QVERIFY(colours);
            auto seen = VisibleWords(colours);
            // The field of the colour's HTML notation keeps that name in
            // every language.
            seen.removeIf([](const auto& word) { return word.second.contains(QStringLiteral("HTML")); });
            words = seen.size();
            wrong = NotChinese(seen);
            colours->reject();
        });
        const int before = dialog.FBackgroundColor;
        dialog.BackBtn0Click();
        // Its fields (hue, red, ...), its colour lists and OK and Cancel.
        QVERIFY2(words >= 10, qPrintable(QString::number(words)));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QCOMPARE(dialog.FBackgroundColor, before);
    }

    void errorBoxButtonSpeaksChinese()
    {
        RequireTranslation();
        Application->SetErrorSink({}); // the real box this time
        QString ok;
        TModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QVERIFY(box->button(QMessageBox::Ok));
            ok = box->button(QMessageBox::Ok)->text();
            box->button(QMessageBox::Ok)->click();
        });
        Application->ShowException(QStringLiteral("Cannot use picture \"x.png\": file not found"));
        QVERIFY2(IsChinese(ok), qPrintable(ok));
    }

    void aFailedInstallKeepsTheTranslationInPlace()
    {
        RequireTranslation();
        const QString chinese = QCoreApplication::translate("QFileDialog", "Look in:");
        QVERIFY2(IsChinese(chinese), qPrintable(chinese));
        TScratchFolder scratch;
        QVERIFY(scratch.Write(QStringLiteral("qtbase_zh_TW.qm"), "broken"));
        QVERIFY(!InstallQtTranslation(scratch.Folder()));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), chinese);
        // Installed again, it replaces itself.
        QVERIFY(InstallQtTranslation());
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), chinese);
    }
};

QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
