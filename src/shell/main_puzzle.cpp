// The main window's cutting, turning and generating: thin wiring of the
// puzzle model to the gauge, the error box and the play area.

#include "platform/application.h"
#include "platform/gauge.h"
#include "puzzle/cutting.h"
#include "puzzle/generate.h"
#include "puzzle/random.h"
#include "puzzle/rotation.h"
#include "play/key_focus.h"
#include "shell/main_form.h"
#include "store/infobank.h"

namespace {

void ShowError(const std::exception& e) { Application->ShowException(e); }

} // namespace

void TMainForm::GeneratePuzzle()
{
    TGenerateHooks hooks;
    hooks.FreePieces = [this] { FreePieces(); };
    hooks.SetGaugeMax = [this](int value) { PercentPie->SetMaxValue(value); };
    hooks.SetGaugeMin = [this](int value) { PercentPie->SetMinValue(value); };
    hooks.SetGaugeProgress = [this](int value) { PercentPie->SetProgress(value); };
    hooks.ShowError = ShowError;
    hooks.Clock = ClockSeconds;
    hooks.Invalidate = [this] { PlayPaintBox->update(); };
    ::GeneratePuzzle(&Board, Infobank::MaskModal, GameRandom(), hooks);
    // The keys start afresh on the new cut, as Tab reaches each surface.
    if (FKeys)
        FKeys->Forget();
}

void TMainForm::MakePiece(int index)
{
    TEdgeMasks masks(ShowError);
    ::MakePiece(Board, index, masks);
}

QImage TMainForm::GetMask(int id, int turns)
{
    TEdgeMasks masks(ShowError);
    return masks.GetMask(id, turns, Board.FPieceWidth, Board.FPieceHeight);
}

QImage TMainForm::TurnBitmap(QImage src) { return ::TurnBitmap(std::move(src), ShowError); }

void TMainForm::TurnPiece(TPieceInfo& piece)
{
    ::TurnPiece(piece, Board.FPieceWidth, Board.FPieceHeight, ShowError);
}
