#pragma once
// The two questions the game answers on its command line before it opens a
// window: --help and --version. Every other argument is ignored.

#include <QString>
#include <QStringList>
#include <optional>

// The text to print for the arguments (the program name first, as in argv),
// or nothing when the game is to start.
std::optional<QString> CommandLineReply(const QStringList& arguments);

// "2.0.0": the version of this build.
QString ProgramVersion();
