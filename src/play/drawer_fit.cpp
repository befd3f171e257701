#include "play/drawer_fit.h"

#include <algorithm>
#include <climits>

TDrawerFit FitDrawer(int columnWidth, int columnHeight, QSize full, int barWidth, int barHeight)
{
    TDrawerFit fit;
    // A bar only ever takes room, so once one shows it stays; the other may
    // then be needed too. Two rounds settle it, the third confirms.
    for (int round = 0; round < 3; ++round) {
        fit.Client = QSize(std::max(full.width() - (fit.VerticalBar ? barWidth : 0), 0),
            std::max(full.height() - (fit.HorizontalBar ? barHeight : 0), 0));
        fit.HorizontalBar = fit.HorizontalBar || columnWidth > fit.Client.width();
        fit.VerticalBar = fit.VerticalBar || columnHeight > fit.Client.height();
    }
    fit.Client = QSize(std::max(full.width() - (fit.VerticalBar ? barWidth : 0), 0),
        std::max(full.height() - (fit.HorizontalBar ? barHeight : 0), 0));
    fit.PaintSize = QSize(std::max(columnWidth, fit.Client.width()), std::max(columnHeight, fit.Client.height()));
    if (fit.HorizontalBar)
        fit.CentreScroll = (fit.PaintSize.width() - fit.Client.width()) / 2;
    return fit;
}

int DrawerColumnsFor(int clientWidth, int slotWidth) { return std::max(1, clientWidth / std::max(slotWidth, 1)); }

TDrawerFit FitDrawerSlots(const TBoardGeometry& g, int slotWidth, int slotHeight, int count, QSize full,
    int barWidth, int barHeight)
{
    // Columns are counted in whole board pixels of the logical width, so
    // that they never ask for more than the client area has.
    auto columnsIn = [&](int logicalWidth) {
        return DrawerColumnsFor(int((long long)logicalWidth * g.ScalePercent / 100), slotWidth);
    };
    auto fitWith = [&](int columns) {
        const int rows = (std::max(count, 1) + columns - 1) / columns;
        const QSize grid
            = LogicalRectCovering(g, QRect(0, 0, columns * slotWidth, rows * slotHeight + slotWidth / 4)).size();
        TDrawerFit fit = FitDrawer(grid.width(), grid.height(), full, barWidth, barHeight);
        fit.Columns = columns;
        return fit;
    };
    TDrawerFit fit = fitWith(columnsIn(full.width()));
    // The vertical bar narrows the client area: fewer columns may be left,
    // whose rows are only longer, so the bar stays.
    if (fit.VerticalBar && fit.Columns > 1) {
        const int columns = columnsIn(std::max(full.width() - barWidth, 0));
        if (columns != fit.Columns)
            fit = fitWith(columns);
    }
    return fit;
}

bool IsEdgePiece(const TPieceInfo& piece)
{
    return std::any_of(std::begin(piece.Edges), std::end(piece.Edges), [](int32_t e) { return e < 0; });
}

std::vector<int> DrawerOrder(const TBoard& board, bool edgeFirst)
{
    std::vector<int> order;
    const int n = int(board.FPieces.size());
    for (int pass = edgeFirst ? 0 : 1; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            const TPieceInfo& piece = board.FPieces[size_t(i)];
            if (piece.State != psInDrawer)
                continue;
            // The first pass takes the edge pieces, the second the rest (or
            // every piece when the edges come in their turn).
            if (edgeFirst && IsEdgePiece(piece) != (pass == 0))
                continue;
            order.push_back(i);
        }
    return order;
}

int ColourGroupOf(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    const int hi = std::max({ r, g, b });
    const int lo = std::min({ r, g, b });
    // Little colour, or too dark to tell one: a grey, by lightness.
    if (hi - lo < 40 || hi < 48)
        return std::min((r * 299 + g * 587 + b * 114) / 1000 / 64, 3);
    const int c = hi - lo;
    int hue; // 0..359
    if (hi == r)
        hue = (60 * (g - b) / c + 360) % 360;
    else if (hi == g)
        hue = 60 * (b - r) / c + 120;
    else
        hue = 60 * (r - g) / c + 240;
    // Twelve sectors centred on red, orange, yellow and so on.
    return 4 + ((hue + 15) % 360) / 30;
}

std::vector<int> PieceColourGroups(const TBoard& board)
{
    const int cells = board.FCols * board.FRows;
    std::vector<int> groups(size_t(std::max(cells, 0)), 0);
    const QImage& picture = board.FBoxBitmap;
    if (picture.isNull() || board.FPieceWidth <= 0 || board.FPieceHeight <= 0)
        return groups;
    const QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_RGB32);
    // Every other pixel each way is plenty to tell a cell's main colour,
    // and keeps a 1,600-piece cut of a large picture quick.
    const int step = std::min(board.FPieceWidth, board.FPieceHeight) >= 8 ? 2 : 1;
    for (int k = 0; k < cells; ++k) {
        const int x0 = (k % board.FCols) * board.FPieceWidth;
        const int y0 = (k / board.FCols) * board.FPieceHeight;
        int count[16] = {};
        for (int y = y0; y < std::min(y0 + board.FPieceHeight, rgb.height()); y += step) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = x0; x < std::min(x0 + board.FPieceWidth, rgb.width()); x += step)
                ++count[ColourGroupOf(row[x])];
        }
        groups[size_t(k)] = int(std::max_element(std::begin(count), std::end(count)) - std::begin(count));
    }
    return groups;
}

std::vector<int> DrawerOrder(const TBoard& board, const TDrawerChoice& choice, const std::vector<int>& colourGroups)
{
    std::vector<int> order;
    for (int i = 0; i < int(board.FPieces.size()); ++i) {
        const TPieceInfo& piece = board.FPieces[size_t(i)];
        if (piece.State == psInDrawer && (!choice.EdgesOnly || IsEdgePiece(piece)))
            order.push_back(i);
    }
    auto key = [&](int i) {
        const TPieceInfo& piece = board.FPieces[size_t(i)];
        int k = 0;
        if (choice.EdgeFirst && !IsEdgePiece(piece))
            k += 100;
        if (choice.ByColour && piece.HomeIndex >= 0 && size_t(piece.HomeIndex) < colourGroups.size())
            k += colourGroups[size_t(piece.HomeIndex)];
        return k;
    };
    if (choice.EdgeFirst || choice.ByColour)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    return order;
}

int DrawerSizeChoice(int stored)
{
    if (stored == DrawerFitWidth)
        return stored;
    return std::find(std::begin(DrawerSizes), std::end(DrawerSizes), stored) != std::end(DrawerSizes) ? stored : 100;
}

int DrawerSizeStep(int shownPercent, int steps)
{
    // From a size between two of the list (the drawer fitted to its width)
    // the first step goes to the next of the list that way.
    const int n = int(std::size(DrawerSizes));
    int at = 0;
    while (at < n - 1 && DrawerSizes[at] > shownPercent)
        ++at;
    if (steps > 0 && DrawerSizes[at] < shownPercent)
        --steps;
    if (steps < 0 && DrawerSizes[at] > shownPercent)
        ++steps;
    return DrawerSizes[std::clamp(at + steps, 0, n - 1)];
}

int DrawerFitPercent(int fullSlot, int clientWidth)
{
    if (fullSlot <= 0)
        return 100;
    return std::clamp(int((long long)clientWidth * 100 / fullSlot), 1, 100);
}

std::vector<int> DrawerOrderOf(const TBoard& board, const TDrawerLayout& layout)
{
    return layout.Order ? *layout.Order : DrawerOrder(board, TDrawerChoice { false, false, layout.EdgesOnly }, {});
}

TSlotRange DrawerSlotsNear(const TDrawerLayout& layout, const QRect& area, int count)
{
    TSlotRange range;
    if (count <= 0 || area.isEmpty())
        return range;
    const int columns = std::max(layout.Columns, 1);
    const int sh = std::max(layout.SlotHeight, 1);
    // A piece's image lies within its slot in every turn; only the raised
    // drawing's shadow and the rounding of a drawer shown smaller reach a
    // few pixels beyond.
    const int above = layout.Line + 4;
    const int below = layout.Line + 4;
    auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const long long rowCount = (count + columns - 1) / columns;
    const long long firstRow = std::max(0LL, floorDiv((long long)area.top() - below, sh));
    const long long lastRow = std::min(rowCount - 1, floorDiv((long long)area.top() + area.height() + above, sh));
    if (firstRow > lastRow)
        return range;
    range.First = int(std::min<long long>(firstRow * columns, count));
    range.End = int(std::min<long long>((lastRow + 1) * columns, count));
    return range;
}

QRect DrawerSlotRect(const TDrawerLayout& layout, int slot)
{
    const int columns = std::max(layout.Columns, 1);
    return QRect((slot % columns) * layout.SlotWidth, (slot / columns) * layout.SlotHeight, layout.SlotWidth,
        layout.SlotHeight);
}

int TWheelRows::Take(int angleDelta, int lines)
{
    // Turning back undoes what was left of the other way.
    const int step = -angleDelta * std::max(lines, 1);
    if ((Rest > 0 && step < 0) || (Rest < 0 && step > 0))
        Rest = 0;
    Rest += step;
    const int rows = Rest / 120;
    Rest -= rows * 120;
    return rows;
}

int DrawerWheelScroll(const TBoardGeometry& g, int slotHeight, int value, int rows, int clientHeight, int maximum)
{
    maximum = std::max(maximum, 0);
    if (rows == 0)
        return std::clamp(value, 0, maximum);
    const long long sh = std::max(slotHeight, 1);
    const int inView = int(std::max<long long>(1, g.ToBoard(clientHeight) / sh));
    rows = std::clamp(rows, -inView, inView);
    // A position that came from a row's start, rounded to logical pixels
    // and back, may lie a pixel off it; it still counts as that row's start.
    const long long top = g.ToBoard(value);
    const long long slack = std::max(1, g.ToBoard(1));
    auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const long long row = rows > 0 ? floorDiv(top + slack, sh) + rows : -floorDiv(-(top - slack), sh) + rows;
    const long long board = std::max(row, 0LL) * sh;
    if (board >= INT_MAX)
        return maximum;
    return std::clamp(g.ToLogical(int(board)), 0, maximum);
}
