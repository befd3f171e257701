/*
 * Answers --help and --version from the argument list before any window opens. The arguments after
 * the program name are scanned in order, the first help or version flag decides the reply, and
 * "--" stops the scan. The help text puts in the piece range from the custom grid's bounds, so it
 * follows any change to them.
 */
#include "shell/command_line.h"

#include "puzzle/grid_rules.h"

#include <QLocale>

#ifndef QUILTRA_VERSION
// A build that does not define QUILTRA_VERSION reports 0.0.0.
#define QUILTRA_VERSION "0.0.0"
#endif

QString ProgramVersion() { return QStringLiteral(QUILTRA_VERSION); }

std::optional<QString> CommandLineReply(const QStringList& arguments)
{
    // A fixed US English locale gives the same digits and grouping whatever the user's locale: 2 ×
    // 2 prints as 4, and 40 × 40 as 1,600.
    const QLocale English(QLocale::English, QLocale::UnitedStates);
    // The first of the two that is given wins; "--" ends the options, so a
    // later file name that looks like one is not taken for it.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Index 0 is the program name and is never taken for an option.
        const QString& a = arguments[i];
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            // The range of pieces follows the custom grid's bounds a side.
            return QStringLiteral(
                "Usage: quiltra [--help | --version]\n"
                "\n"
                "Quiltra (Pelmora) is a jigsaw puzzle game: cut a picture into %1 to %2\n"
                "pieces and put it together again against the clock.\n"
                "Started without options it opens its window; the game itself is played\n"
                "with the mouse and its menus, or with the keyboard alone.\n"
                "\n"
                "Keys in the window (Tab reaches the play area and the drawer):\n"
                "  arrows           move the focus to the next piece; a lifted piece\n"
                "                   moves a cell (with Shift a few pixels)\n"
                "  Enter, Space     lift the focused piece; Enter or Space drops it\n"
                "  R, Shift+R       turn the lifted piece clockwise, anticlockwise\n"
                "  Backspace        put the lifted piece into the drawer\n"
                "  Escape           put the lifted piece back where it was lifted\n"
                "  Space            pause (暫停) while no piece is focused or lifted\n"
                "\n"
                "  -h, --help     show this help and exit\n"
                "  -v, --version  show the version and exit\n"
                "\n"
                "Settings and high scores: $XDG_CONFIG_HOME/Tolvenar/Quiltra.conf\n"
                "(by default ~/.config/Tolvenar/Quiltra.conf).\n")
                .arg(English.toString(MinUserGrid * MinUserGrid), English.toString(MaxUserGrid * MaxUserGrid));
        // Reached only when the argument was not a help flag, so within one argument help is
        // tested first.
        if (a == QLatin1String("--version") || a == QLatin1String("-v"))
            return QStringLiteral("Quiltra %1\n").arg(ProgramVersion());
    }
    // No help or version flag came before the end or "--": the caller goes on to start the game.
    return std::nullopt;
}
