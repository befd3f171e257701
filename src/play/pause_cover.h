#pragma once
// What stands over the play area and the drawer while the game waits: a
// small 暫停 notice above the pieces of a game brought back until its first
// move, or, for a pause that keeps the window, a cover that hides the
// pieces and the picture until a click or Space.

#include "play/game_flow.h"

#include <QLabel>
#include <functional>

class TPauseCover : public QLabel {
    Q_OBJECT
public:
    // Lies over all (the play area and the drawer together) or, as a
    // notice, at the top of play; both inside parent, followed as they move.
    TPauseCover(QWidget* parent, QWidget* all, QWidget* play);

    void ShowAs(TFlowCover kind);
    TFlowCover Kind() const { return FKind; }

    // A press on the full cover.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect AreaOf(QWidget* widget) const;

    QWidget* FAll;
    QWidget* FPlay;
    TFlowCover FKind = TFlowCover::None;
};
