// What a screen reader finds in the game's windows: every control has a name
// that tells it apart, labels are tied to their fields, tool buttons that stay
// down are toggles or radio buttons with their state, the gauge's value is
// the count of fixed pieces, and the mask sets of the preferences are items.

#include "dialogs/setup.h"
#include "platform/accessibility.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/gauge.h"
#include "play/interaction.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/input_name.h"
#include "store/record_dlg.h"
#include "store/records.h"
#include "play/view_form.h"
#include "testsupport.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// A control as a screen reader meets it.
struct TSeenControl {
    // The Name is compared verbatim in NamingFaults. Trimming there only decides emptiness, so
    // names that differ only by surrounding spaces count as distinct.
    QString Name;
    QAccessible::Role Role;
    QString Where; // its object's class and name, to find it by
};

// The listed roles always count as controls. Any other role counts only when its state is
// focusable, so plain labels and frames are skipped unless they take focus.
bool IsControl(QAccessibleInterface* iface)
{
    switch (iface->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::ProgressBar:
    case QAccessible::Dial:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Canvas:
    case QAccessible::ButtonMenu:
        return true;
    default:
        return iface->state().focusable;
    }
}

// Builds the locator used in fault messages. For an interface with an object it gives the class
// and objectName. For an object-less item, such as a list or table cell, it gives "item of"
// followed by the parent's locator, recursing upward (empty when there is no parent).
QString Where(QAccessibleInterface* iface)
{
    if (QObject* object = iface->object())
        return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(object->metaObject()->className()), object->objectName());
    return QStringLiteral("item of %1").arg(iface->parent() ? Where(iface->parent()) : QString());
}

// Every visible control below iface. The menus are left out: their items are
// named by their captions and open as windows of their own.
void Walk(QAccessibleInterface* iface, QList<TSeenControl>& seen)
{
    // The walk is depth-first and pre-order. A control is recorded before its descendants, so in
    // NamingFaults the earlier one in traversal order becomes the first owner of a duplicated
    // name.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        // A null child is skipped. An invisible child or the menu bar is skipped together with
        // everything below it.
        if (!child || child->state().invisible || child->role() == QAccessible::MenuBar)
            continue;
        if (IsControl(child))
            seen.append({ child->text(QAccessible::Name), child->role(), Where(child) });
        // The walk also descends into controls, so a list or scroll bar inside a control is
        // collected as well.
        Walk(child, seen);
    }
}

// Returns an empty list when the window has no accessible interface. The dialog test rejects that
// with its non-empty check.
QList<TSeenControl> ControlsOf(QWidget* window)
{
    QList<TSeenControl> seen;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window))
        Walk(iface, seen);
    return seen;
}

// Empty if every control has a name of its own, else what is wrong.
QStringList NamingFaults(const QList<TSeenControl>& controls)
{
    QStringList faults;
    // Maps each name to the locator of the first control that had it. The first owner is kept, so
    // three controls sharing one name give two faults, each naming the first.
    QHash<QString, QString> first;
    for (const TSeenControl& c : controls) {
        // Blank or whitespace-only names are faults and never enter the map, so several nameless
        // controls are not also reported as duplicates of each other.
        if (c.Name.trimmed().isEmpty())
            faults << QStringLiteral("no name: %1").arg(c.Where);
        else if (first.contains(c.Name))
            faults << QStringLiteral("\"%1\" twice: %2 and %3").arg(c.Name, first[c.Name], c.Where);
        else
            first.insert(c.Name, c.Where);
    }
    return faults;
}

// Every text field is the buddy of the label beside it. (Qt also counts a
// group box's title as a label, which tells six fields apart from nothing.)
QStringList UnlabelledFields(QWidget* window)
{
    QStringList faults;
    // Labels are gathered once from the whole window. A buddy label anywhere in the window ties a
    // field, not only one placed beside it.
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    // findChildren is recursive, so fields nested in group boxes are checked too.
    for (QWidget* field : window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QAbstractSpinBox*>(field))
            continue;
        // A spin box's inner editor has the spin box as its parent. The spin box itself is checked
        // instead, so skipping the editor avoids reporting one field twice.
        if (qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
            continue; // a spin box's own editor
        // Only an explicit buddy link counts. An accessibleName or a surrounding group box title
        // does not tie a field.
        const bool tied = std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == field; });
        if (!tied)
            faults << QStringLiteral("%1 '%2' has no label").arg(QString::fromLatin1(field->metaObject()->className()), field->accessibleName());
    }
    return faults;
}

QAccessibleInterface* Iface(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

} // namespace

// init gives each test a fresh TTestEnvironment, clears the settings and reloads Infobank from
// them; cleanup deletes the environment. So each test starts from the same settings whatever an
// earlier one saved.
class TestAccessibility : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

private slots:
    void initTestCase() { InstallFontSubstitutions(); }
    void init()
    {
        Env = new TTestEnvironment;
        // Clearing must come before LoadSettings, or Infobank would load whatever an earlier test
        // left behind.
        Env->ClearSettings();
        Infobank::LoadSettings();
    }
    void cleanup()
    {
        delete Env;
        Env = nullptr;
    }

    void mainWindowControlsAreNamedApart()
    {
        TMainForm form;
        // A fixed size keeps the layout, and so the set of visible controls that Walk collects,
        // the same on every run.
        form.resize(700, 500);
        form.show();
        // The tree is walked only once the window is exposed. Before that its children report
        // invisible and Walk would skip them.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<TSeenControl> controls = ControlsOf(&form);
        // Lists every control found as "locator = name". It is printed only when fewer than 14
        // turn up, to show what was seen.
        QStringList all;
        for (const TSeenControl& c : controls)
            all << c.Where + QStringLiteral(" = ") + c.Name;
        QVERIFY2(controls.size() >= 14, qPrintable(all.join(QLatin1Char('\n')))); // 11 buttons, the gauge, the play area, the drawer
        const QStringList faults = NamingFaults(controls);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        // A game on, the drawer full and scrolled: its scroll bar is named too.
        form.SetBoxBitmap(QImage(500, 400, QImage::Format_RGB32));
        // Checking CmAdvance before CmResetClick makes the reset start a game at that level. The
        // tree is walked again because a running game changes which controls are shown.
        form.CmAdvance->SetChecked(true);
        form.CmResetClick();
        const QStringList playing = NamingFaults(ControlsOf(&form));
        QVERIFY2(playing.isEmpty(), qPrintable(playing.join(QLatin1Char('\n'))));
        // The timer's elapsed time is part of its Name, so right after the reset it reads zero
        // elapsed time.
        QCOMPARE(Iface(form.TimerText)->text(QAccessible::Name), QStringLiteral("遊戲時間 00:00:00"));
    }

    void toolButtonsReadAsTogglesAndRadioButtons()
    {
        TMainForm form;
        // MusicBtn is expected to start down under the default settings loaded in init.
        QAccessibleInterface* music = Iface(form.MusicBtn);
        QCOMPARE(music->text(QAccessible::Name), QStringLiteral("音樂"));
        QCOMPARE(music->role(), QAccessible::Button); // not a check box
        QVERIFY(music->state().checkable);
        // While the toggle is down it reports both checked and pressed, and CmMusicClick clears
        // both together.
        QVERIFY(music->state().checked && music->state().pressed);
        form.CmMusicClick();
        QVERIFY(!music->state().checked && !music->state().pressed);
        QVERIFY(music->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // The accessible toggle action must reach the form's command, which the check on CmMusic
        // below proves, not just flip the button.
        music->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(form.CmMusic->Checked()); // the action works the command
        QVERIFY(music->state().checked);

        // The four level buttons must report RadioButton, so a screen reader announces them as one
        // exclusive choice.
        for (TSpeedButton* level : { form.BasicBtn, form.MiddleBtn, form.AdvanceBtn, form.UserBtn })
            QCOMPARE(Iface(level)->role(), QAccessible::RadioButton);
        QVERIFY(Iface(form.BasicBtn)->state().checked);
        // Selecting the advanced level moves the check from BasicBtn, the default, to AdvanceBtn.
        form.CmAdvanceClick();
        QVERIFY(!Iface(form.BasicBtn)->state().checked);
        QVERIFY(Iface(form.AdvanceBtn)->state().checked);

        QAccessibleInterface* reset = Iface(form.ResetBtn);
        QCOMPARE(reset->role(), QAccessible::Button);
        // A momentary button must not report checkable, or it would be announced with an on/off
        // state.
        QVERIFY(!reset->state().checkable);
        QCOMPARE(reset->text(QAccessible::Name), QStringLiteral("再玩一次"));
    }

    void gaugeValueIsTheCountOfFixedPieces()
    {
        TMainForm form;
        // The loop below fixes every piece in form.Board.FPieces and expects the count to reach
        // 12. So the game this reset starts must have exactly 12 pieces, matching the gauge's
        // maximum.
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        // With the sound switch off, the form skips the game's effects while pieces are fixed and
        // the game finishes.
        form.CmSound->SetChecked(false);
        form.CmResetClick();
        QAccessibleInterface* gauge = Iface(form.PercentPie);
        QCOMPARE(gauge->role(), QAccessible::ProgressBar);
        QCOMPARE(gauge->text(QAccessible::Name), QStringLiteral("已固定的圖片"));
        QAccessibleValueInterface* value = gauge->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 12);
        QCOMPARE(value->currentValue().toInt(), 0);
        int fixed = 0;
        // Each piece is turned until Turns is 0 and then fixed. UpdateProgress refreshes the
        // gauge, so after the third piece, for example, the value is 3 and is read as "3 / 12".
        for (TPieceInfo& piece : form.Board.FPieces) {
            while (piece.Turns != 0)
                form.TurnPiece(piece);
            FixPiece(form.Board, piece);
            form.UpdateProgress();
            ++fixed;
            QCOMPARE(value->currentValue().toInt(), fixed);
            QCOMPARE(gauge->text(QAccessible::Value), QStringLiteral("%1 / 12").arg(fixed));
        }
        // The finished game's time is entered first; the full count stays
        // meanwhile. Then a new game starts the count again.
        TModalDriver driver([&](QWidget* modal) {
            QCOMPARE(value->currentValue().toInt(), 12);
            // The name prompt gets typed text and Return, so the record entry completes.
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                QTest::keyClicks(name->NameEdit, "Ivy");
                QTest::keyClick(name->NameEdit, Qt::Key_Return);
            } else {
                // Any other modal is dismissed so the reset can go on.
                TModalDriver::Dismiss(modal);
            }
        });
        // Resetting the finished game first raises the record prompt. Seen records the modals'
        // titles in order.
        form.CmResetClick();
        // value(0) yields an empty string if no modal appeared, so the compare fails instead of
        // reading past the list.
        QCOMPARE(driver.Seen.value(0), QStringLiteral("新的排行"));
        QCOMPARE(value->currentValue().toInt(), 0);
        // Writing through the accessible value must leave the gauge alone, so Progress stays 0.
        value->setCurrentValue(5); // the player cannot move it
        QCOMPARE(form.PercentPie->Progress(), 0);
    }

    // Each dialog as the game opens it, walked while it is up.
    void dialogControlsAreNamedApart_data()
    {
        // A command of 0 means no menu item is clicked: the name prompt is raised directly through
        // HighScoreEntry.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("caption");
        QTest::newRow("preferences") << int(cmdSetup) << QStringLiteral("偏好設定");
        QTest::newRow("sample chooser") << int(cmdNew) << QStringLiteral("選擇圖片");
        QTest::newRow("custom grid") << int(cmdUser) << QStringLiteral("自訂大小");
        QTest::newRow("high-score table") << int(cmdHighRecord) << QStringLiteral("分數排行榜");
        QTest::newRow("about") << int(cmdAbout) << QStringLiteral("關於Pelmora");
        QTest::newRow("name") << 0 << QStringLiteral("新的排行");
    }
    void dialogControlsAreNamedApart()
    {
        QFETCH(int, command);
        QFETCH(QString, caption);
        TMainForm form;
        form.SetBoxBitmap(QImage(400, 300, QImage::Format_RGB32));
        int walked = 0;
        TModalDriver driver([&](QWidget* modal) {
            // Only the modal whose title matches the row's caption is checked. Any other modal on
            // the way is just closed.
            if (modal->windowTitle() == caption) {
                ++walked;
                const QList<TSeenControl> controls = ControlsOf(modal);
                QVERIFY(!controls.isEmpty());
                // Duplicate or missing names and fields without a buddy label are reported
                // together for the same dialog.
                const QStringList faults = NamingFaults(controls) + UnlabelledFields(modal);
                QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
            }
            // The name prompt is accepted with a name rather than closed, so the flow that raised
            // it can finish.
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                QTest::keyClicks(name->NameEdit, "Ann");
                name->accept();
            } else {
                modal->close();
            }
        });
        if (command)
            form.MenuItemOf(command)->Click();
        else
            form.HighScoreEntry(0, 30);
        // A QVERIFY inside the lambda only returns from the lambda, so a failure there has to be
        // checked here.
        QVERIFY(!QTest::currentTestFailed());
        // Exactly one walk is required. Zero means no modal with that caption appeared; two means
        // it was raised twice.
        QCOMPARE(walked, 1);
    }

    void preferencesNameSwatchesSoundsAndMaskSets()
    {
        Infobank::BackgroundColor = 0x800000; // navy, red in the low byte
        // With MaskModal set to 2, the third mask set should be the selected item in the list
        // checked below.
        Infobank::MaskModal = 2;
        TSetupDialog dialog;
        QCOMPARE(Iface(dialog.BackBtn[0])->text(QAccessible::Name), QStringLiteral("背景色彩：深藍色"));
        QCOMPARE(Iface(dialog.BackBtn[0])->role(), QAccessible::RadioButton);
        QCOMPARE(Iface(dialog.DrawerBtn[3])->text(QAccessible::Name), QStringLiteral("存放區材質：藍色斜紋"));
        QCOMPARE(Iface(dialog.WinEdit)->text(QAccessible::Name), QStringLiteral("完成時音效檔"));
        QCOMPARE(Iface(dialog.PlayBtn[0])->text(QAccessible::Name), QStringLiteral("播放按住圖片時音效"));
        QCOMPARE(Iface(dialog.ChangeBtn[4])->text(QAccessible::Name), QStringLiteral("改變圖片旋轉時音效檔"));

        // A colour chosen renames its swatch.
        dialog.ChooseColor = [](int) { return std::optional<int>(0x0000FF); }; // red
        dialog.BackBtn[0]->click();
        QCOMPARE(Iface(dialog.BackBtn[0])->text(QAccessible::Name), QStringLiteral("背景色彩：紅色"));
        // The Description carries the colour in #RRGGBB order, so the stored 0x0000FF shows as
        // #FF0000.
        QVERIFY(Iface(dialog.BackBtn[0])->text(QAccessible::Description).contains(QStringLiteral("#FF0000")));

        // The mask view is a list of the four sets, the one in force selected.
        QAccessibleInterface* masks = Iface(dialog.MaskViewPaint);
        QCOMPARE(masks->role(), QAccessible::List);
        QCOMPARE(masks->text(QAccessible::Name), QStringLiteral("下次重玩圖片分割外型"));
        QCOMPARE(masks->childCount(), 4);
        QStringList names;
        for (int i = 0; i < 4; ++i) {
            names << masks->child(i)->text(QAccessible::Name);
            QCOMPARE(masks->child(i)->role(), QAccessible::ListItem);
            // Only index 2 is selected, which follows from MaskModal = 2.
            QCOMPARE(masks->child(i)->state().selected, i == 2);
            // indexOfChild must map each child back to the index it came from.
            QCOMPARE(masks->indexOfChild(masks->child(i)), i);
        }
        QCOMPARE(names, (QStringList { "波浪邊", "直邊方塊", "圓形凸塊", "方形凸塊" }));
        // The x value is 10 + 3 * 42 + 5 = 141, taking a left margin of 10 and a tile stride of
        // 42. That places the click 5 pixels into the fourth tile, which moves the selection from
        // set 2 to set 3.
        dialog.MaskViewPaintMouseUp(Qt::LeftButton, 10 + 3 * 42 + 5, 5);
        QVERIFY(masks->child(3)->state().selected);
        QVERIFY(!masks->child(2)->state().selected);

        // The keyboard's tile is the focused item while the view has focus.
        dialog.show();
        // The view can only take focus once the dialog is shown and active.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.MaskViewPaint->setFocus();
        // Focus may arrive after setFocus returns, so the check is retried.
        QTRY_VERIFY(dialog.MaskViewPaint->hasFocus());
        // Before any key is pressed, the focused item is the selected one, set 3.
        QCOMPARE(masks->focusChild(), masks->child(3));
        // Home moves the keyboard tile to item 0 without selecting it, so focus and selection
        // differ afterwards.
        dialog.MaskViewPaintKey(Qt::Key_Home);
        QCOMPARE(masks->focusChild(), masks->child(0));
        QVERIFY(masks->child(0)->state().focused && !masks->child(0)->state().selected);
        const QRect tile = masks->child(0)->rect();
        // rect() and childAt both use screen coordinates, so hit-testing the tile's centre must
        // find item 0 again.
        QCOMPARE(masks->childAt(tile.center().x(), tile.center().y()), masks->child(0));
        dialog.reject();
    }

    // The board-size box is named for what it chooses; the choice in force
    // is its value, whichever it is.
    void boardSizeBoxIsNamedNotAfterItsChoice()
    {
        TSetupDialog dialog;
        QAccessibleInterface* box = Iface(dialog.BoardSizeBox);
        QCOMPARE(box->role(), QAccessible::ComboBox);
        for (int i = 0; i < dialog.BoardSizeBox->count(); ++i) {
            // Whichever item is current, the Name stays the box's purpose and the Value is that
            // item's text.
            dialog.BoardSizeBox->setCurrentIndex(i);
            QCOMPARE(box->text(QAccessible::Name), QStringLiteral("拼圖大小"));
            QCOMPARE(box->text(QAccessible::Value), dialog.BoardSizeBox->itemText(i));
        }
        // The list it drops down is still there to be read.
        QCOMPARE(box->childCount(), 1);
        // The single child is the drop-down's view, so the item list can still be read.
        QCOMPARE(box->child(0)->object(), static_cast<QObject*>(dialog.BoardSizeBox->view()));
        QVERIFY(box->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }

    // Each level's high scores are a table: a row for each place, a name and
    // its time, under the headings 名稱 and 時間; the time is read with the
    // name that heads its row.
    void highScoresAreTables_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("title");
        QTest::newRow("basic") << 0 << QStringLiteral("初學者");
        QTest::newRow("middle") << 1 << QStringLiteral("中級者");
        QTest::newRow("advance") << 2 << QStringLiteral("進階者");
    }
    void highScoresAreTables()
    {
        QFETCH(int, level);
        QFETCH(QString, title);
        // Both tables are indexed by level, with 0, 1 and 2 matching the data rows.
        std::array<QString, 5>* names[] = { &Infobank::BasicRecorder, &Infobank::MiddleRecorder, &Infobank::AdvanceRecorder };
        std::array<int, 5>* times[] = { &Infobank::BasicRecorderTimer, &Infobank::MiddleRecorderTimer,
            &Infobank::AdvanceRecorderTimer };
        // Fills all five places with "Player 1" to "Player 5" and times 60 * (i + 1) + level. For
        // example, level 2, place 3 gets 182, so each level's times differ.
        for (int i = 0; i < 5; ++i) {
            (*names[level])[size_t(i)] = QStringLiteral("Player %1").arg(i + 1);
            (*times[level])[size_t(i)] = 60 * (i + 1) + level;
        }
        // The dialog is built after Infobank is filled so that it shows these records.
        TRecordDlg dialog;
        QGroupBox* boxes[] = { dialog.GroupBox1, dialog.GroupBox2, dialog.GroupBox3 };
        QAccessibleInterface* table = Iface(boxes[level]);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), title);
        QAccessibleTableInterface* grid = table->tableInterface();
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(grid->columnDescription(0), QStringLiteral("名稱"));
        QCOMPARE(grid->columnDescription(1), QStringLiteral("時間"));
        // There are ten children, five rows by two columns, so the headings are not among the
        // children.
        QCOMPARE(table->childCount(), 10);
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(grid->rowDescription(row), QStringLiteral("第 %1 名").arg(row + 1));
            QAccessibleInterface* name = grid->cellAt(row, 0);
            QAccessibleInterface* time = grid->cellAt(row, 1);
            QVERIFY(name && time);
            QCOMPARE(name->text(QAccessible::Name), QStringLiteral("Player %1").arg(row + 1));
            QCOMPARE(time->text(QAccessible::Name), FormatTime(uint32_t(60 * (row + 1) + level)));
            QCOMPARE(time->role(), QAccessible::Cell);
            QCOMPARE(time->parent(), table);
            // Cells are numbered row by row, so the time in row r is child 2r + 1; for row 4 that
            // is child 9.
            QCOMPARE(table->indexOfChild(time), 2 * row + 1);
            QAccessibleTableCellInterface* cell = time->tableCellInterface();
            QVERIFY(cell);
            QCOMPARE(cell->rowIndex(), row);
            QCOMPARE(cell->columnIndex(), 1);
            QCOMPARE(cell->table(), table);
            const QList<QAccessibleInterface*> heading = cell->columnHeaderCells();
            QCOMPARE(heading.size(), 1);
            QCOMPARE(heading[0]->text(QAccessible::Name), QStringLiteral("時間"));
            const QList<QAccessibleInterface*> rowHead = cell->rowHeaderCells();
            QCOMPARE(rowHead.size(), 1);
            // Compared by pointer: the row header must be the very interface returned for the name
            // cell.
            QCOMPARE(rowHead[0], name);
        }
    }

    // The finished-picture window is named by its caption, and no window the
    // game shows is an unnamed, empty filler.
    void shownWindowsAreNamed()
    {
        Infobank::ShowSourcePicture = true;
        // Saved so that the form constructed next reads ShowSourcePicture from the settings.
        Infobank::SaveSettings();
        TMainForm form;
        TViewForm view(&form);
        form.AttachViewForm(&view);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The view is shown after the form, possibly later, so its visibility is polled.
        QTRY_VERIFY(view.isVisible());
        QAccessibleInterface* guide = Iface(&view);
        QCOMPARE(guide->role(), QAccessible::Window);
        QCOMPARE(guide->text(QAccessible::Name), QStringLiteral("完成圖"));
        QStringList faults;
        // The application's children are its top-level windows, so every window the game shows is
        // checked.
        QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
        for (int i = 0; i < app->childCount(); ++i) {
            QAccessibleInterface* window = app->child(i);
            if (!window || window->state().invisible)
                continue;
            const QString where = Where(window);
            if (window->text(QAccessible::Name).trimmed().isEmpty())
                faults << QStringLiteral("no name: %1").arg(where);
            // A Client with no children is an empty filler window.
            if (window->role() == QAccessible::Client && window->childCount() == 0)
                faults << QStringLiteral("an empty filler: %1").arg(where);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void coloursAreSaidInWords_data()
    {
        QTest::addColumn<QRgb>("rgb");
        QTest::addColumn<QString>("name");
        QTest::newRow("black") << qRgb(0, 0, 0) << QStringLiteral("黑色");
        QTest::newRow("white") << qRgb(255, 255, 255) << QStringLiteral("白色");
        QTest::newRow("grey") << qRgb(128, 128, 128) << QStringLiteral("灰色");
        QTest::newRow("silver") << qRgb(192, 192, 192) << QStringLiteral("淺灰色");
        QTest::newRow("red") << qRgb(255, 0, 0) << QStringLiteral("紅色");
        QTest::newRow("navy") << qRgb(0, 0, 128) << QStringLiteral("深藍色");
        QTest::newRow("sky") << qRgb(135, 206, 250) << QStringLiteral("淺藍色");
        QTest::newRow("yellow, the drawer's default") << qRgb(255, 255, 0) << QStringLiteral("黃色");
        QTest::newRow("green, the play area's default") << qRgb(0, 128, 64) << QStringLiteral("深綠色");
        QTest::newRow("olive") << qRgb(128, 128, 0) << QStringLiteral("橄欖色");
        QTest::newRow("brown") << qRgb(139, 69, 19) << QStringLiteral("棕色");
        QTest::newRow("orange") << qRgb(255, 140, 0) << QStringLiteral("橙色");
        QTest::newRow("purple") << qRgb(128, 0, 128) << QStringLiteral("深紫色");
        QTest::newRow("pink") << qRgb(255, 105, 180) << QStringLiteral("粉紅色");
        QTest::newRow("teal") << qRgb(0, 128, 128) << QStringLiteral("深青色");
        QTest::newRow("lavender") << qRgb(200, 160, 240) << QStringLiteral("淺紫色");
    }
    void coloursAreSaidInWords()
    {
        QFETCH(QRgb, rgb);
        QFETCH(QString, name);
        QCOMPARE(ColourName(rgb), name);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
