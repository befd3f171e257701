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
    explicit TPauseCover(QWidget* parent);

    // As the flow wants it: all is the play area and the drawer together,
    // play the play area's visible part, both in the parent's coordinates.
    void ShowAs(TFlowCover kind, const QRect& all, const QRect& play);
    TFlowCover Kind() const { return FKind; }

    // A press on the full cover.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TFlowCover FKind = TFlowCover::None;
};
