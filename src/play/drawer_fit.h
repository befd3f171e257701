#pragma once
// How the drawer's paint box fits its scroll box: which scroll bars the
// column needs and how large the paint box must be to cover what remains
// visible. Decided here, from sizes alone, because the scroll box settles
// its bars only later and a choice made from their state at the time of the
// call comes out wrong.

#include <QSize>

struct TDrawerFit {
    QSize PaintSize;            // the paint box
    QSize Client;               // the visible client area with the bars below
    bool HorizontalBar = false;
    bool VerticalBar = false;
    int CentreScroll = 0;       // horizontal position that centres the column
};

// columnWidth: the slot width; columnHeight: the slots and the margin below
// them; full: the client area without any scroll bar; barWidth, barHeight:
// what the vertical and the horizontal bar take from it.
TDrawerFit FitDrawer(int columnWidth, int columnHeight, QSize full, int barWidth, int barHeight);
