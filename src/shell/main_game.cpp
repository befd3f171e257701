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

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>

QSize TMainForm::LevelGrid() const
{
    return LevelGridOf(CheckedLevel(), Board.FBoxBitmap.size(), Infobank::UserDefineH, Infobank::UserDefineV);
}

bool TMainForm::GridPlayableOrSay(QSize picture, QSize grid, const QString& file)
{
    return GridPlayableOrSay(picture, grid, file, Board.FGeometry);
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
    if (g == Board.FGeometry)
        return Board.FBoxBitmap;
    if (const QImage* made = FFlow.NextCutFor(g))
        return *made;
    QImage fitted;
    try {
        TBusyCursor busy;
        fitted = PictureForBox(FFlow.Source(), g.BoardBox());
    } catch (const std::exception&) {
        // The file went away since: the picture shown is stretched.
        fitted = FitPicture(Board.FBoxBitmap, g.BoardBox());
    }
    FFlow.SetNextCut(g, fitted);
    return fitted;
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

void TMainForm::CmResetClick()
{
    CancelDrag();
    // Without a picture (the start picture could not be read) there is
    // nothing to cut: the game keeps waiting for New picture.
    if (Board.FBoxBitmap.isNull())
        return;
    // The board size and the screen's scale apply from this cut: the picture
    // is fitted anew when they changed since it was last fitted, and the
    // cells are judged as they will be cut. Cells too small to play are
    // never cut; the game under way goes on, kept and, if it was resumed,
    // still waiting for its first move.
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

// Every tick counts the time of a running game; the first tick after the
// last piece was fixed starts the celebration: six colour exchanges of the
// clock, then the win sound and the high-score table. The flow decides.
void TMainForm::ClockTimerTimer() { CarryOut(FFlow.Tick(FDrag && FDrag->Tracking())); }

void TMainForm::CarryOut(const TFlowOutcome& outcome)
{
    for (const TFlowAction action : outcome.Actions) {
        switch (action) {
        case TFlowAction::StopTimer: ClockTimer->stop(); break;
        case TFlowAction::StartTimer:
            ClockTimer->setInterval(FFlow.Interval());
            ClockTimer->start();
            break;
        case TFlowAction::SetInterval: ClockTimer->setInterval(FFlow.Interval()); break;
        case TFlowAction::ShowTime: TimerText->setText(FormatTime(FFlow.Elapsed() / 1000)); break;
        case TFlowAction::BlinkClock: {
            QPalette palette = TimerText->palette();
            const QColor text = palette.color(QPalette::WindowText);
            palette.setColor(QPalette::WindowText, palette.color(QPalette::Window));
            palette.setColor(QPalette::Window, text);
            TimerText->setPalette(palette);
            break;
        }
        case TFlowAction::RepaintPlay: PlayPaintBox->update(); break;
        case TFlowAction::Save: SaveGame(false); break;
        case TFlowAction::SaveAndWait: SaveGame(true); break;
        case TFlowAction::Discard: DiscardGame(); break;
        case TFlowAction::Minimize: Application->Minimize(); break;
        case TFlowAction::WatchMinimize:
            QTimer::singleShot(FlowMinimizeWait, this, [this] { Application->Guard([this] { CarryOut(FFlow.MinimizeOverdue()); }); });
            break;
        case TFlowAction::Unminimize: setWindowState(windowState() & ~Qt::WindowMinimized); break;
        case TFlowAction::PlayWinSound: PlayEffectSync(Infobank::SoundWin); break;
        case TFlowAction::AskHighScore:
            CarryOut(FFlow.HighScoreAnswered(HighScoreEntry(FFlow.Level(), FFlow.Elapsed() / 1000)));
            break;
        case TFlowAction::SaveSettings: Infobank::SaveSettings(); break;
        case TFlowAction::ShowHighScores: CmHighRecordClick(); break;
        }
    }
    UpdateCover();
}

bool TMainForm::HighScoreEntry(int level, uint32_t s)
{
    CancelDrag();
    const TKeyboardBack back { *this };
    const TRecordTable table = RecordTableOf(level);
    const int p = RecordPlace(*table.Times, s);
    if (p >= 5)
        return false;
    OpenRecordPlace(*table.Names, *table.Times, p);
    TInputNameDlg dialog(this);
    try {
        dialog.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    (*table.Names)[size_t(p)] = dialog.NameEdit->text();
    (*table.Times)[size_t(p)] = static_cast<int>(s);
    return true;
}

void TMainForm::CmHighRecordClick()
{
    CancelDrag();
    const TKeyboardBack back { *this };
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
    const TKeyboardBack back { *this };
    try {
        TUserDefDlg dialog(this);
        dialog.HSpinEdit->SetMinValue(2);
        dialog.HSpinEdit->SetMaxValue(12);
        dialog.VSpinEdit->SetMinValue(2);
        dialog.VSpinEdit->SetMaxValue(12);
        dialog.HSpinEdit->SetValue(Infobank::UserDefineH);
        dialog.VSpinEdit->SetValue(Infobank::UserDefineV);
        if (dialog.exec() == QDialog::Accepted) {
            const int cols = dialog.HSpinEdit->Value();
            const int rows = dialog.VSpinEdit->Value();
            // A grid refused for this picture is not kept either.
            if (!LevelPlayableOrSay(3, cols, rows))
                return;
            Infobank::UserDefineH = cols;
            Infobank::UserDefineV = rows;
            SetLevelChecked(CmUser, UserBtn);
            PostReset();
            return;
        }
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    // Undo the press of the tool button that may have opened the dialog.
    ShowCheckedLevel();
}
