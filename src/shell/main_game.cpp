// The flow of a game on the main window: starting one.

#include "dialogs/user_def.h"
#include "platform/application.h"
#include "platform/spinedit.h"
#include "platform/gauge.h"
#include "platform/tickcount.h"
#include "pictures/board_picture.h"
#include "pictures/fitting.h"
#include "play/drag_session.h"
#include "puzzle/grid_rules.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/input_name.h"
#include "store/record_dlg.h"
#include "store/records.h"
#include "store/saved_game.h"
#include "store/won_game.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

QSize TMainForm::LevelGrid() const
{
    return LevelGridOf(CheckedLevel(), Board.FBoxBitmap.size(), Infobank::UserDefineH, Infobank::UserDefineV);
}

bool TMainForm::GridPlayableOrSay(QSize picture, QSize grid, const QString& file, const TBoardGeometry& g)
{
    if (GridPlayable(picture, grid, g))
        return true;
    Application->ShowException(UnplayableGridText(picture, grid, g, QDir::toNativeSeparators(file)));
    return false;
}

bool TMainForm::LevelPlayableOrSay(int level, int userCols, int userRows)
{
    // Without a picture there is nothing to cut yet; Replay waits for one.
    if (Board.FBoxBitmap.isNull())
        return true;
    // Checked against the board the level will be cut on, which the
    // preferences or the window's size may have changed since the last cut.
    const TBoardGeometry g = NextGeometry();
    const QSize picture = NextCutPicture(g).size();
    if (GridPlayableOrSay(picture, LevelGridOf(level, picture, userCols, userRows), {}, g))
        return true;
    ShowCheckedLevel();
    return false;
}

QImage TMainForm::NextCutPicture(const TBoardGeometry& g)
{
    TBusyCursor busy; // a photo is read anew
    return FFlow.NextCutPicture(g, Board.FBoxBitmap, Board.FGeometry);
}

void TMainForm::ShowCheckedLevel()
{
    // Undoes the press of a level's tool button whose command was refused.
    if (CmBasic->Checked())
        BasicBtn->SetDown(true);
    else if (CmMiddle->Checked())
        MiddleBtn->SetDown(true);
    else if (CmAdvance->Checked())
        AdvanceBtn->SetDown(true);
    else if (CmUser->Checked())
        UserBtn->SetDown(true);
}

bool TMainForm::WinEnteredFirst(bool replayAfter)
{
    CarryOut(FFlow.WinBeforeCommand(replayAfter));
    return FFlow.Phase() != TFlowPhase::Won;
}

void TMainForm::CmResetClick()
{
    CancelDrag();
    // A game won and not yet entered is never thrown away by the next.
    if (!WinEnteredFirst(true))
        return;
    // Without a picture (the start picture could not be read) the game
    // waits for New picture.
    if (Board.FBoxBitmap.isNull())
        return;
    if (!AgreeToNewGame())
        return;
    // The board size and the screen's scale apply from this cut, whose
    // cells are judged: too small, the game under way goes on.
    const TBoardGeometry g = NextGeometry();
    QImage picture = NextCutPicture(g);
    const QSize grid = LevelGridOf(CheckedLevel(), picture.size(), Infobank::UserDefineH, Infobank::UserDefineV);
    if (!GridPlayableOrSay(picture.size(), grid, {}, g))
        return;
    TBusyCursor busy;
    CarryOut(FFlow.GameGone());
    if (!(g == Board.FGeometry))
        InstallBoxBitmap(std::move(picture), g);
    Board.SetGrid(grid.width(), grid.height());

    GeneratePuzzle();
    LayoutDrawer();
    DrawerPaintBox->update();

    // A new game replaces the unfinished one for good.
    CarryOut(FFlow.NewGame(CheckedLevel()));

    PercentPie->SetMaxValue(Board.FPieceCount);
    PercentPie->SetMinValue(0);
    PercentPie->SetProgress(0);

    // Clicks made while the puzzle was being cut are dropped.
    DiscardPendingMouseInput(this);
}

bool TMainForm::AgreeToNewGame()
{
    CancelDrag();
    if (!FFlow.MustAskBeforeNewGame(Board, Infobank::AskBeforeNewGame))
        return true;
    // A slip of the hand must cost no game: keeping it is what Enter and
    // Escape answer.
    const TKeyboardBack back(this);
    QMessageBox box(QMessageBox::Question, windowTitle(), QStringLiteral("要放棄目前的遊戲，開始新的遊戲嗎？"),
        QMessageBox::NoButton, this);
    QPushButton* newGame = box.addButton(QStringLiteral("開始新遊戲(&N)"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(QStringLiteral("繼續玩(&C)"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() != newGame)
        return false;
    // The new game the command goes on to, posted or not, asks no more.
    FFlow.GiveUp();
    return true;
}

void TMainForm::ClockTimerTimer() { CarryOut(FFlow.Tick(FDrag && FDrag->Tracking())); }

void TMainForm::CarryOut(const TFlowOutcome& outcome)
{
    using A = TFlowAction;
    for (const A action : outcome.Actions) {
        switch (action) {
        case A::StopTimer: ClockTimer->stop(); break;
        case A::StartTimer:
            ClockTimer->setInterval(FFlow.Interval());
            ClockTimer->start();
            break;
        case A::SetInterval: ClockTimer->setInterval(FFlow.Interval()); break;
        case A::ShowTime: TimerText->setText(FormatTime(FFlow.Elapsed() / 1000)); break;
        case A::BlinkClock: ExchangeColours(TimerText); break;
        case A::RepaintPlay: PlayPaintBox->update(); break;
        case A::Save: SaveGame(false); break;
        case A::SaveAndWait: SaveGame(true); break;
        case A::Discard: DiscardGame(); break;
        case A::Minimize: Application->Minimize(); break;
        case A::WatchMinimize:
            QTimer::singleShot(FlowMinimizeWait, this, [this] { Application->Guard([this] { CarryOut(FFlow.MinimizeOverdue()); }); });
            break;
        case A::Unminimize: setWindowState(FStateBeforeMinimize); break;
        case A::PlayWinSound: PlayEffectSync(Infobank::SoundWin); break;
        case A::AskHighScore:
            CarryOut(FFlow.HighScoreAnswered(HighScoreEntry(FFlow.Level(), FFlow.Elapsed() / 1000)));
            break;
        case A::SaveSettings: CarryOut(FFlow.SettingsSaved(Infobank::SaveSettings())); break;
        case A::ShowHighScores: CmHighRecordClick(); break;
        case A::Replay: PostReset(); break;
        }
    }
    UpdateCover();
}

bool TMainForm::HighScoreEntry(int level, uint32_t s)
{
    CancelDrag();
    const TKeyboardBack back(this);
    const TRecordTable table = RecordTableOf(level);
    const int p = RecordPlace(*table.Times, s);
    if (p >= 5)
        return false;
    TInputNameDlg dialog(this);
    try {
        dialog.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    // Closed under the box: asked again next time, the table saved whole.
    if (FFlow.Closed())
        return false;
    OpenRecordPlace(*table.Names, *table.Times, p);
    (*table.Names)[size_t(p)] = dialog.NameEdit->text();
    (*table.Times)[size_t(p)] = static_cast<int>(s);
    // Saved with the table: a start after a kill before the game's file is
    // forgotten knows that this time is in already.
    Infobank::EnteredGame = GameIdentity(Board, TGameProgress { level, FFlow.Elapsed() });
    return true;
}

void TMainForm::CmHighRecordClick()
{
    CancelDrag();
    const TKeyboardBack back(this);
    try {
        TRecordDlg dialog(this);
        dialog.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
}

void TMainForm::CmUserClick()
{
    CancelDrag();
    const TKeyboardBack back(this);
    try {
        TUserDefDlg dialog(this);
        dialog.HSpinEdit->SetMinValue(MinUserGrid);
        dialog.VSpinEdit->SetMinValue(MinUserGrid);
        // As large as the board of the next cut can hold.
        const QSize limit = MaxUserGridOf(NextGeometry());
        dialog.SetLimit(limit.width(), limit.height());
        dialog.HSpinEdit->SetValue(Infobank::UserDefineH);
        dialog.VSpinEdit->SetValue(Infobank::UserDefineV);
        if (dialog.exec() == QDialog::Accepted) {
            const int cols = dialog.HSpinEdit->Value();
            const int rows = dialog.VSpinEdit->Value();
            // A grid refused for this picture is not kept either.
            if (!LevelPlayableOrSay(3, cols, rows))
                return;
            // Asked once the grid is chosen: opening the dialog to look
            // at it costs no game.
            if (AgreeToNewGame()) {
                Infobank::UserDefineH = cols;
                Infobank::UserDefineV = rows;
                SetLevelChecked(CmUser, UserBtn);
                PostReset();
                return;
            }
        }
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    // Undo the press of the tool button that may have opened the dialog.
    ShowCheckedLevel();
}
