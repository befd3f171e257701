#pragma once
// A damaged file of the player's is moved aside, never removed: under the
// first free name of "<file>.bad", "<file>.bad-2", "<file>.bad-3", ..., so
// that nothing already there (an older damaged file, a folder) is replaced.

#include <QString>
#include <functional>

// Renames from to to, refusing when to is taken (by a file, a folder or a
// link); false when it did not happen.
bool RenameWithoutReplacing(const QString& from, const QString& to);

// The nth name aside of file: ".bad" for 1, ".bad-n" after.
QString AsideName(const QString& file, int n);

// Moves file to its first free name aside through rename (which must refuse
// a name already taken); the new name, or empty when it could not be moved.
QString MoveAside(const QString& file,
    const std::function<bool(const QString& from, const QString& to)>& rename = RenameWithoutReplacing);
