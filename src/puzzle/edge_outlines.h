#pragma once
// The outlines behind the edge masks, as curves rather than pixels, so that a
// side can be drawn at a cell's own size with every pixel's coverage.
//
// An outline is given in the masks' own square, 100 x 100 units: x along the
// top side of an upright piece, y downwards, the side's line at y = 50. The
// filled area is what belongs to the piece. Only the even id of each pair has
// an outline of its own; the odd id is its complement turned half round
// (x -> 100 - x, y -> 100 - y), so the two faces of a side fit exactly.
// tools/gen_masks writes the 1-bit mask files from these same outlines.

#include <QPainterPath>
#include <optional>

// The outline of an even mask id 100..130; nothing for any other id.
std::optional<QPainterPath> EdgeOutline(int id);
