// The flow of a game on the main window: starting one.

#include "dialogs/user_def.h"
#include "platform/application.h"
#include "platform/spinedit.h"
#include "platform/gauge.h"
#include "platform/tickcount.h"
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
    const QSize picture = Board.FBoxBitmap.size();
    if (GridPlayableOrSay(picture, LevelGridOf(level, picture, userCols, userRows)))
        return true;
    ShowCheckedLevel();
    return false;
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
    // Cells too small to play are never cut; the game under way goes on,
    // kept and, if it was resumed, still waiting for its first move.
    if (!GridPlayableOrSay(Board.FBoxBitmap.size(), LevelGrid()))
        return;
    // A new game replaces the unfinished one for good.
    Keeper().Discard();
    FAwaitingMove = false;
    TBusyCursor busy;
    FRunning = false;
    FCompleted = false;
    ClockTimer->stop();

    // The board size and the screen's scale apply from this cut: the picture
    // is fitted anew when they changed since it was last fitted.
    const TBoardGeometry g = NextGeometry();
    if (!(g == Board.FGeometry)) {
        QImage fitted;
        try {
            fitted = PictureForBox(FPictureSource, g.BoardBox());
        } catch (const std::exception&) {
            // The file went away since: the picture shown is stretched.
            fitted = FitPicture(Board.FBoxBitmap, g.BoardBox());
        }
        InstallBoxBitmap(std::move(fitted), g);
    }

    const QSize grid = LevelGrid();
    Board.SetGrid(grid.width(), grid.height());

    GeneratePuzzle();
    LayoutDrawer();
    DrawerPaintBox->update();

    FElapsed = 0;
    FLastTick = GetTickCount();
    FRunning = true;
    FCompleted = false;
    FLastSaveTick = FLastTick;
    ClockTimer->start();

    PercentPie->SetMaxValue(Board.FPieceCount);
    PercentPie->SetMinValue(0);
    PercentPie->SetProgress(0);

    // Clicks made while the puzzle was being cut are dropped.
    DiscardPendingMouseInput(this);
}

// Every tick counts the time of a running game; the first tick after the
// last piece was fixed starts the celebration: six colour exchanges of the
// clock, then the win sound and the high-score table.
namespace {
// A crash loses at most this and one tick of the clock: under half a minute.
constexpr uint32_t SaveInterval = 28000;
}

void TMainForm::ClockTimerTimer()
{
    if (FRunning) {
        FElapsed += GetTickCount() - FLastTick;
        FLastTick = GetTickCount();
        TimerText->setText(FormatTime(FElapsed / 1000));
        // Every half minute of play the game goes to its file, between two
        // moves: never while a piece is in the air.
        const bool dragOpen = FDrag && FDrag->Tracking();
        if (!FCompleted && !dragOpen && FLastTick - FLastSaveTick >= SaveInterval)
            SaveGame(false);
    }
    if (!FCompleted)
        return;
    if (FRunning) {
        // Finished: the game is no longer kept, so that neither a crash nor
        // a close from here on brings it back for a second high score.
        Keeper().Discard();
        FBlinkCount = 6;
        ClockTimer->setInterval(500);
        PlayPaintBox->update();
        FRunning = false;
    }
    if (FBlinkCount >= 1) {
        QPalette palette = TimerText->palette();
        const QColor text = palette.color(QPalette::WindowText);
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Window));
        palette.setColor(QPalette::Window, text);
        TimerText->setPalette(palette);
        --FBlinkCount;
        return;
    }
    ClockTimer->setInterval(1000);
    ClockTimer->stop();
    PlayEffectSync(Infobank::SoundWin);
    const uint32_t s = FElapsed / 1000;
    if (CmUser->Checked())
        return; // custom grids have no table
    HighScoreEntry(CheckedLevel(), s);
}

void TMainForm::HighScoreEntry(int level, uint32_t s)
{
    CancelDrag();
    const TRecordTable table = RecordTableOf(level);
    const int p = RecordPlace(*table.Times, s);
    if (p >= 5)
        return;
    OpenRecordPlace(*table.Names, *table.Times, p);
    TInputNameDlg dialog(this);
    try {
        dialog.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    (*table.Names)[size_t(p)] = dialog.NameEdit->text();
    (*table.Times)[size_t(p)] = static_cast<int>(s);
    CmHighRecordClick();
}

void TMainForm::CmHighRecordClick()
{
    CancelDrag();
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
