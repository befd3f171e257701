#pragma once
// One puzzle piece. Records are plain values; moving a record moves its two
// bitmaps with it.

#include <QImage>
#include <cstdint>

enum TPieceState : uint8_t {
    psFixed = 0,    // fixed in its home cell for the rest of the game
    psInDrawer = 1, // lies in the drawer
    psOnBoard = 2,  // lies loose on the play area
    psDragging = 3, // being dragged (at most one piece)
};

struct TPieceInfo {
    QImage Image;          // the picture in its current orientation, black outside the shape
    QImage Mask;           // white inside the shape, black outside; same size as Image
    int32_t HomeIndex = 0; // grid cell index; col = HomeIndex mod FCols, row = div
    TPieceState State = psInDrawer;
    int32_t X = 0;         // top-left corner of Image on the surface that shows it
    int32_t Y = 0;
    int32_t BodyX = 0;     // the body's top-left corner inside Image
    int32_t BodyY = 0;
    int32_t Turns = 0;     // clockwise quarter turns since cutting, 0..3
    int32_t Edges[4] = { -1, -1, -1, -1 }; // top, right, bottom, left; -1 straight
};
