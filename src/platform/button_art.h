#pragma once
// The pictures of the tool buttons, drawn by code.

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <vector>

enum class TButtonPicture { Reset, New, Basic, Middle, Advance, User, Music, Sound, SourcePic, HighRecord, Setup };

// The picture as an icon drawn afresh at whatever size and device pixel
// ratio it is shown, so that it stays sharp on a scaled screen.
QIcon ButtonPicture(TButtonPicture picture);
// The same picture as an image of 19 x 19 pixels times scale, for tests and
// screenshots.
QImage ButtonImage(TButtonPicture picture, qreal scale = 1);

// The program's picture: a 32 x 32 puzzle grid in sixteen colours.
QImage ProgramIconImage();

// The shapes of the program's picture on its 32 x 32 grid times scale, each
// outlined in black scale pixels wide: the larger icons of the desktop are
// drawn from them.
struct TIconShape {
    QPainterPath Outline;
    QColor Fill;
};
std::vector<TIconShape> ProgramIconShapes(qreal scale = 1);

// The program's picture smoothed, in full colour, at size x size pixels: the
// desktop icons.
QImage ProgramIconPicture(int size);
// The window icon: the 32 x 32 picture and the smooth ones for larger sizes.
QIcon ProgramIcon();
