#pragma once
// How the drawer lays out its slots and fits its scroll box. The slots run
// left to right in as many columns as the drawer's width holds, row below
// row; which piece takes which slot follows from the board's order (or the
// edge pieces first), worked out once per relayout so that painting and hit
// testing touch only the slots in view. Decided here, from sizes alone,
// because the scroll box settles its bars only later and a choice made from
// their state at the time of the call comes out wrong.

#include "play/rendering.h"
#include "puzzle/board.h"
#include "puzzle/board_geometry.h"

#include <QRect>
#include <QRgb>
#include <QSize>
#include <vector>

struct TDrawerFit {
    QSize PaintSize;            // the paint box
    QSize Client;               // the visible client area with the bars below
    bool HorizontalBar = false;
    bool VerticalBar = false;
    int CentreScroll = 0;       // horizontal position that centres the column
    int Columns = 1;            // slots side by side
};

// columnWidth: the slot width; columnHeight: the slots and the margin below
// them; full: the client area without any scroll bar; barWidth, barHeight:
// what the vertical and the horizontal bar take from it.
TDrawerFit FitDrawer(int columnWidth, int columnHeight, QSize full, int barWidth, int barHeight);

// The same for count slots of slotWidth x slotHeight board pixels of board g
// laid out in as many columns as the client area's width holds (at least
// one), with a margin of a quarter slot width below the last row. full and
// the bars are logical pixels, as the scroll box measures them.
TDrawerFit FitDrawerSlots(const TBoardGeometry& g, int slotWidth, int slotHeight, int count, QSize full,
    int barWidth, int barHeight);

// The slots side by side that a client area clientWidth board pixels wide holds.
int DrawerColumnsFor(int clientWidth, int slotWidth);

// A piece with a straight side: it belongs to the picture's border.
bool IsEdgePiece(const TPieceInfo& piece);

// The board indices of the drawer's pieces in slot order: the stacking
// order, or with edgeFirst the edge pieces first and then the others, each
// group keeping the stacking order among itself.
std::vector<int> DrawerOrder(const TBoard& board, bool edgeFirst);

// How the drawer sorts and filters its pieces, beside the stacking order.
struct TDrawerChoice {
    bool EdgeFirst = false;  // the pieces with a straight side first
    bool ByColour = false;   // pieces of one main colour together
    bool EdgesOnly = false;  // only the pieces with a straight side
};

// The main colour of each grid cell's part of the picture, by HomeIndex,
// as a group number: cells whose pictures are mostly of similar colour
// share it, and the numbers run greys first (dark to light), then round the
// colour wheel from red. Worked out once per cut from the board's picture,
// as the pieces show it whatever their turn.
std::vector<int> PieceColourGroups(const TBoard& board);

// The group of one pixel (see PieceColourGroups).
int ColourGroupOf(QRgb pixel);

// The drawer's pieces in slot order under choice: only the edge pieces if
// asked, then grouped by edge and by main colour (colourGroups, by
// HomeIndex; may be empty when the colour is not asked for), each group
// keeping the stacking order among itself.
std::vector<int> DrawerOrder(const TBoard& board, const TDrawerChoice& choice, const std::vector<int>& colourGroups);

// The sizes the player may choose for the drawer's pieces, in percent of
// their full size, largest first; DrawerFitWidth shows them as large as
// the drawer's width allows, whole.
inline constexpr int DrawerSizes[] = { 100, 75, 50, 35, 25 };
inline constexpr int DrawerFitWidth = 0;
// A stored size brought to one the drawer offers (full size otherwise).
int DrawerSizeChoice(int stored);
// The size steps sizes smaller (negative: larger) from the shown percent,
// within DrawerSizes: the wheel with Ctrl held.
int DrawerSizeStep(int shownPercent, int steps);
// The percent that shows a slot of fullSlot board pixels whole in a client
// area clientWidth board pixels wide, never above full size.
int DrawerFitPercent(int fullSlot, int clientWidth);

// The order a layout gives: its own, or the board's worked out now.
std::vector<int> DrawerOrderOf(const TBoard& board, const TDrawerLayout& layout);

// The slot numbers [First, End) whose pieces may reach into area (drawer
// coordinates) among count slots: the rows the area meets, and a row next
// to it when a piece's shadow may just reach in.
struct TSlotRange {
    int First = 0;
    int End = 0;
};
TSlotRange DrawerSlotsNear(const TDrawerLayout& layout, const QRect& area, int count);

// The rectangle of slot k, drawer coordinates.
QRect DrawerSlotRect(const TDrawerLayout& layout, int slot);

// Turns of the mouse wheel over the drawer, added up into whole rows of
// slots: a notch (120) is `lines` rows, the desktop's lines per notch; a
// finer wheel or a touchpad sends parts of a notch, kept until they make a
// row. Take returns the rows to move, positive downwards (the wheel turned
// towards the player).
struct TWheelRows {
    int Rest = 0; // turned but not yet moved, in 120ths of a row
    int Take(int angleDelta, int lines);
};

// The drawer's vertical scroll position, logical pixels within 0..maximum,
// after moving `rows` rows of slots from position value: the row at the top
// of the view moves by whole rows and comes to lie flush with the view's
// top, by no more rows than the view shows at once (one at least).
// clientHeight: the view's height, logical pixels.
int DrawerWheelScroll(const TBoardGeometry& g, int slotHeight, int value, int rows, int clientHeight, int maximum);
