#pragma once
// Where the current picture comes from, so that each cut can fit it anew into
// its own board: a larger board or a sharper screen gets the picture made or
// read at that size, not the last board's copy blown up.

#include <QImage>
#include <QSize>
#include <QString>

struct TPictureSource {
    enum TKind { None, Image, Resource, File, OwnFile };
    TKind Kind = None;
    QImage Picture;   // Image: the picture as it was given
    int ResourceId = 0; // Resource: a built-in sample
    QString FileName; // File: a picture beside the game; OwnFile: the player's

    static TPictureSource FromImage(const QImage& picture) { return { Image, picture, 0, {} }; }
    static TPictureSource FromResource(int id) { return { Resource, {}, id, {} }; }
    static TPictureSource FromFile(const QString& name) { return { File, {}, 0, name }; }
    static TPictureSource FromOwnFile(const QString& name) { return { OwnFile, {}, 0, name }; }
};

// The picture of source fitted into box (board pixels), proportions kept, 32
// bits per pixel. The classic 500 x 400 box gives exactly what the game has
// always shown. Raises EInvalidGraphic (naming the file and why) when the
// picture cannot be had.
QImage PictureForBox(const TPictureSource& source, QSize box);


// Whether two pictures hold the same pixels, whatever their formats.
bool SamePicture(const QImage& a, const QImage& b);

// Where a picture fitted into box came from, for a game brought back with
// only its pixels: candidate when it gives exactly those pixels in that box,
// else the built-in sample that does, else the picture itself.
TPictureSource PictureSourceOf(const QImage& picture, QSize box, const TPictureSource& candidate);
