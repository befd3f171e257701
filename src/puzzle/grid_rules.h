#pragma once
// Which grid a level cuts a picture into, and whether the cells it gives can
// be played. Widget-free: the window asks before it cuts, changes the level
// or takes a new picture, and refuses with the answer's text.

#include "puzzle/board_geometry.h"

#include <QSize>
#include <QString>

// The smallest side of a cell, in pixels of the classic board at 1x: a piece
// smaller than this can hardly be seen, aimed at or turned, and one of a
// pixel or none at all cannot be played at all.
inline constexpr int MinCellClassic = 10;

// The custom grid's bounds per side. A board holds a custom grid only where
// every cell keeps MinCellLength; MaxUserGridOf says how far that goes.
inline constexpr int MinUserGrid = 2;
inline constexpr int MaxUserGrid = 40;

// Columns and rows of a level (0 Basic, 1 Middle, 2 Advance, 3 User, any
// other Basic) for a fitted picture of that size: the preset grids exchange
// columns and rows for a picture higher than wide, the User grid never does.
QSize LevelGridOf(int level, QSize picture, int userCols, int userRows);

// The smallest playable cell side in board pixels of that geometry. A cell
// is played on the screen, so it keeps its logical size on a larger board and
// grows only with the screen's scale.
int MinCellLength(const TBoardGeometry& geometry);

// The largest custom grid, columns by rows, whose cells keep MinCellLength
// on the whole box of that board, within MinUserGrid..MaxUserGrid a side. A
// picture narrower than the box may still refuse it (GridPlayable).
QSize MaxUserGridOf(const TBoardGeometry& geometry);

// Whether a fitted picture of that size (board pixels) cut into grid.width()
// columns and grid.height() rows gives cells of at least MinCellLength.
bool GridPlayable(QSize picture, QSize grid, const TBoardGeometry& geometry);

// The error box's text for a grid that is not playable on that picture;
// names the picture file when one is given.
QString UnplayableGridText(QSize picture, QSize grid, const TBoardGeometry& geometry, const QString& file = {});
