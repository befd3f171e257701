/*
 * Decides a level's grid, the largest custom grid a board allows and whether a grid is playable,
 * all in board pixels measured against MinCellLength. The window asks GridPlayable before cutting
 * and shows UnplayableGridText when it says no.
 */
#include "puzzle/grid_rules.h"

#include <algorithm>

QSize LevelGridOf(int level, QSize picture, int userCols, int userRows)
{
    // A square picture counts as wide, so it keeps the preset columns and rows.
    const bool upright = picture.width() < picture.height();
    // A 600 x 800 picture at level 1 gets 6 columns by 8 rows.
    auto grid = [upright](int cols, int rows) { return upright ? QSize(rows, cols) : QSize(cols, rows); };
    switch (level) {
    case 1: return grid(8, 6);
    case 2: return grid(12, 9);
    case 3: return QSize(userCols, userRows);
    default: return grid(4, 3);
    }
}

int MinCellLength(const TBoardGeometry& geometry) { return geometry.ScreenLength(MinCellClassic); }

QSize MaxUserGridOf(const TBoardGeometry& geometry)
{
    const QSize box = geometry.BoardBox();
    // The floor of 1 keeps the division below from dividing by zero.
    const int least = std::max(MinCellLength(geometry), 1);
    // With least 10, an 800-pixel side gives 80, clamped to 40.
    auto side = [least](int length) { return std::clamp(length / least, MinUserGrid, MaxUserGrid); };
    return QSize(side(box.width()), side(box.height()));
}

bool GridPlayable(QSize picture, QSize grid, const TBoardGeometry& geometry)
{
    if (grid.width() <= 0 || grid.height() <= 0 || picture.width() <= 0 || picture.height() <= 0)
        return false;
    const int least = MinCellLength(geometry);
    // Integer division: 95 pixels across 10 columns gives cells of 9, so that grid is refused.
    return picture.width() / grid.width() >= least && picture.height() / grid.height() >= least;
}

QString UnplayableGridText(QSize picture, QSize grid, const TBoardGeometry& geometry, const QString& file)
{
    // Told in the pixels the player sees, whatever the board is cut in.
    const int w = geometry.ToLogical(picture.width());
    const int h = geometry.ToLogical(picture.height());
    const QString which = file.isEmpty() ? QStringLiteral("這張圖片") : QStringLiteral("圖片「%1」").arg(file);
    return QStringLiteral("%1放進拼圖板只有 %2 × %3 像素，切成 %4 × %5 塊時每塊不到 %6 × %6 像素，無法遊玩。"
                          "請選擇較少的塊數或另一張圖片。")
        .arg(which)
        .arg(w)
        .arg(h)
        .arg(grid.width())
        .arg(grid.height())
        .arg(MinCellClassic);
}
