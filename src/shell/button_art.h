#pragma once
// The pictures of the tool buttons, drawn by code.

#include <QIcon>

enum class TButtonPicture { Reset, New, Basic, Middle, Advance, User, Music, Sound, SourcePic, HighRecord, Setup };

QIcon ButtonPicture(TButtonPicture picture);
// The same picture as a 19 x 19 image, for tests and screenshots.
QImage ButtonImage(TButtonPicture picture);

// The program's picture: a 32 x 32 puzzle grid in sixteen colours.
QImage ProgramIconImage();
