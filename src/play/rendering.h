#pragma once
// Painting the play area and the drawer. Everything composes in a 32-bit
// off-screen bitmap the size of the area to repaint; the caller copies it to
// the screen in one step.

#include "puzzle/board.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// The background of a surface: 0 the plain colour, 1..6 texture 199 + mode.
struct TBackground {
    int Mode = 0;
    int Color = 0; // 0x00BBGGRR
};

// Texture bitmap of a mode, 32 bits per pixel; null for the plain colour
// (mode 0) and for any mode outside 1..6, which paint the plain colour.
QImage LoadTexture(int mode);

// Fills the off-screen bitmap that covers clip (surface coordinates) with the
// background: the colour, or the texture tiled from the surface's origin.
// texture may be null.
void PaintBackground(QImage& offscreen, const QRect& clip, const QImage& texture, QRgb color);

// The three ways of drawing a piece with its image's top-left corner at
// (x, y) of dst, each by the coverage of the piece's Mask, so that outlines
// blend into what lies beneath. Flat: the picture inside the shape. Raised:
// with a white rim along the upper and left borders and a black shadow below
// and right, both `line` pixels wide (one on the classic board at 1x), laid
// over dst as its TRaisedArt is.
// Lifted: raised, plus a silhouette `drop` pixels down-right, black by
// `darkness` (255 black, 0 none).
//
// Flat drawing goes over dst; given ground, a picture of what dst showed
// before any flat piece (the same size as dst), it adds the piece instead,
// so that two fixed neighbours whose coverages add up to a whole pixel show
// exactly their two shares of the picture there and no ground.
void DrawFlat(QImage& dst, int x, int y, const TPieceInfo& piece, const QImage* ground = nullptr);
void DrawRaised(QImage& dst, int x, int y, const TPieceInfo& piece, int line = 1);
void DrawLifted(QImage& dst, int x, int y, const TPieceInfo& piece, int line = 1, int drop = 10, int darkness = 255);

// A piece's raised drawing made once, to be laid over any surface: per
// pixel, with c the piece's coverage, k its coverage `line` pixels up and
// left (what casts the shadow) and s its picture (already times c), the
// picture shows by k, the white rim by c (1 - k), and the surface beneath by
// (1 - c)(1 - k). Premultiplied ARGB, (W + line) x (H + line); each channel
// and the alpha rounded to the nearest level, the surface's share too when
// it is laid over one.
struct TRaisedArt {
    QImage Image;
    // Per row, [First, End) of the pixels it draws at all, and the longest
    // run [HideFirst, HideEnd) it draws opaque, hiding whatever lies beneath.
    struct TRow {
        int First = 0, End = 0, HideFirst = 0, HideEnd = 0;
    };
    std::vector<TRow> Rows;
    // What it was made from.
    qint64 ImageKey = 0;
    qint64 MaskKey = 0;
    int Line = 0;
    int Percent = 100;
};
TRaisedArt MakeRaisedArt(const TPieceInfo& piece, int line = 1);

// The raised art of a board's pieces, by index, kept between paints and
// made again only for a piece whose bitmaps have changed (a turn, a new
// cut): one piece's art at most, however often it turns.
class TRaisedCache {
public:
    // percent: the size the piece is shown at (the drawer may show it
    // smaller, see DrawerShownPiece).
    const TRaisedArt& Of(int index, const TPieceInfo& piece, int line, int percent = 100);
    // Forgets the art of indices from count on (a smaller cut).
    void Trim(int count);
    void Clear()
    {
        FArt.clear();
        FArt.shrink_to_fit();
        FReachOf = {};
    }
    // How many pieces' art it holds.
    size_t Kept() const
    {
        return size_t(std::count_if(FArt.begin(), FArt.end(), [](const auto& art) { return art != nullptr; }));
    }
    // The longest side of any of the board's piece images. A piece's image
    // is as the cut made it or turned, so this holds for a cut until its
    // grid, cell size or picture changes; a paint then passes over the
    // pieces far from what it paints without looking at their bitmaps.
    int Reach(const TBoard& board);

private:
    std::vector<std::unique_ptr<TRaisedArt>> FArt;
    struct TReachKey {
        const TBoard* Board = nullptr;
        size_t Pieces = 0;
        int Cols = 0, Rows = 0, Width = 0, Height = 0;
        qint64 Picture = 0;
        bool operator==(const TReachKey&) const = default;
    };
    TReachKey FReachOf;
    int FReach = 0;
};

// The lifted drawing on its own: (W + drop) x (H + drop), premultiplied
// ARGB, transparent where the drawing leaves the background showing and
// partly so along the outlines.
QImage LiftedImage(const TPieceInfo& piece, int line = 1, int drop = 10, int darkness = 255);

// The lengths the classic game draws in screen pixels, on a board: the
// rims, shadows and frame lines, and the lifted piece's drop shadow.
inline int LineOf(const TBoard& board) { return board.FGeometry.ScreenLength(1); }
inline int DropOf(const TBoard& board) { return board.FGeometry.ScreenLength(10); }

// The lifted piece's drop shadow: how far down and right it falls, in board
// pixels, and how dark it is (255 black).
struct TDropShadow {
    int Drop = 10;
    int Darkness = 255;
    bool operator==(const TDropShadow&) const = default;
};
// The shadow keeps the classic 10 pixels of black on cells whose shorter
// side is at least ShadowFullCell classic pixels (every classic 12-piece
// game's). On smaller cells it comes nearer and paler with the cell, down to
// ShadowLeastDrop and half black, so that a small piece in the air leaves
// the neighbours the player aims it at in sight.
inline constexpr int ShadowFullCell = 60;
inline constexpr int ShadowLeastDrop = 2;
TDropShadow DropShadowFor(int cellWidth, int cellHeight, const TBoardGeometry& g);
inline TDropShadow DropShadowOf(const TBoard& board)
{
    return DropShadowFor(board.FPieceWidth, board.FPieceHeight, board.FGeometry);
}

// A faint copy of the picture to show on the board under the pieces: the
// cut's part of the picture laid over the play area's background at
// strength percent, made once and kept until the picture, its place, the
// background or the strength change, so that a paint only copies its rows.
class TGhostCache {
public:
    const QImage& Of(const TBoard& board, const TBackground& background, int strength);

private:
    struct TKey {
        qint64 Picture = 0;
        int Left = 0, Top = 0, Width = 0, Height = 0, Mode = 0, Color = 0, Strength = 0;
        bool operator==(const TKey&) const = default;
    };
    TKey FKey;
    QImage FImage;
};
QImage MakeGhost(const TBoard& board, const TBackground& background, int strength);

// What the play area shows.
struct TPlayScene {
    const TBoard* Board = nullptr;
    bool Completed = false;
    TBackground Background;
    // Where the loose pieces' raised art is kept between paints; without
    // one it is made for this paint only.
    TRaisedCache* Cache = nullptr;
    // Shown over the background within the cut's part of the board, under
    // every piece (see TGhostCache); null for none.
    const QImage* Ghost = nullptr;
};

// Paints the part clip of the play area into a new off-screen bitmap of
// clip's size; null when there is no picture to paint.
QImage PaintPlayArea(const QRect& clip, const TPlayScene& scene);

// The size the play area needs for the picture and every loose piece.
QSize PlayExtentOf(const TBoard& board);

// Drawer slot geometry. A drawer whose slots would be wider than the widest
// the window allows shows its pieces made smaller, at Percent of their size;
// the slots are then measured at that size. A piece picked up from it is
// lifted at its full size.
struct TDrawerLayout {
    int SlotWidth = 1;
    int SlotHeight = 1;
    int Percent = 100;
    int Line = 1; // the raised drawing's rim and shadow
    // Slots run left to right in rows of Columns (see drawer_fit.h).
    int Columns = 1;
    // The board indices of the drawer's pieces in slot order, made at each
    // relayout so that a paint or a hit test finds a slot's piece at once;
    // null for the board's own order, worked out when asked.
    std::shared_ptr<const std::vector<int>> Order = nullptr;
    // The order holds only the pieces with a straight side: the others in
    // the drawer are hidden from it.
    bool EdgesOnly = false;
};
// maxSlotWidth: the widest slot the drawer may have; 0 or less for no limit.
// percent: the size the player chose for the drawer's pieces, 1..100; the
// smaller of it and what the limit asks for is shown.
TDrawerLayout DrawerLayoutOf(const TBoard& board, int maxSlotWidth = 0, int percent = 100);
// Where the image of the drawer piece in slot k lies (as shown).
QPoint DrawerSlotPlacement(const TDrawerLayout& layout, int slot, const TPieceInfo& piece);
// The piece as the drawer shows it: itself at 100 %, else a smaller copy of
// its picture and shape, with its body offset scaled alike.
TPieceInfo DrawerShownPiece(const TDrawerLayout& layout, const TPieceInfo& piece);
// The widest slot the window allows a board's drawer: a quarter of the
// screen's width, and never less than the classic board would need for the
// same grid, so the classic board's drawer is never made smaller.
int DrawerMaxSlotWidth(const TBoard& board, int screenWidth);

// Paints the part clip of the drawer; null when there are no pieces. cache:
// where the pieces' raised art is kept between paints, or null.
QImage PaintDrawer(const QRect& clip, const TBoard& board, const TDrawerLayout& layout, const TBackground& background,
    TRaisedCache* cache = nullptr);
