#pragma once
// The game's preferences and high-score tables: program-wide globals, loaded
// from and saved to the per-user registry key "\Software\Tolvenar\Quiltra".

#include <QString>
#include <array>
#include <functional>
#include <variant>
#include <vector>

namespace Infobank {

inline constexpr const char* RegistryKey = "\\Software\\Tolvenar\\Quiltra";
inline constexpr int RecordCount = 5;
inline constexpr int NoRecordTime = 35999; // 09:59:59
inline constexpr const char* NoRecordName = "???";

extern QString BitmapFileName;
extern QString BitmapPath;
extern QString PuzzlePath;
extern int Level;              // 0 Basic, 1 Middle, 2 Advance, 3 User
extern bool SoundOn;
extern bool MusicOn;
extern bool ShowSourcePicture;
extern int MaskModal;          // edge-mask set 0..3
extern QString MusicBackground;
extern int BackgroundMode;     // 0 plain colour, 1..6 texture 199 + mode
extern int BackgroundColor;    // 0x00BBGGRR
extern int DrawerMode;
extern int DrawerColor;
extern QString SoundPress;
extern QString SoundRelease;
extern QString SoundFixed;
extern QString SoundError;
extern QString SoundRotate;
extern QString SoundWin;
extern std::array<QString, RecordCount> BasicRecorder;
extern std::array<int, RecordCount> BasicRecorderTimer;
extern std::array<QString, RecordCount> MiddleRecorder;
extern std::array<int, RecordCount> MiddleRecorderTimer;
extern std::array<QString, RecordCount> AdvanceRecorder;
extern std::array<int, RecordCount> AdvanceRecorderTimer;
extern int UserDefineH;        // columns of the User level, 2..40
extern int UserDefineV;        // rows of the User level, 2..40
// Beyond the classic values: the board the next cut is made on (TBoardSize,
// 0 the classic 500 x 400 .. 3 the play area's visible size).
extern int BoardSize;
// The drawer: its width in logical pixels as the player last dragged it (0
// for the width it has at a first start), and whether it shows the pieces
// with a straight side first.
extern int DrawerWidth;
extern bool DrawerEdgeFirst;
// Play without dragging: a click lifts a piece, the next click drops it.
extern bool ClickToLift;
// Whether Replay, a level, a new picture or a dropped picture first asks
// before it throws away a game with pieces placed.
extern bool AskBeforeNewGame;
// The finished-picture window's client area as the player last placed and
// sized it, in logical pixels of the desktop (width 0: never shown yet).
// Where the guide is a panel inside the main window (Wayland), its place
// in the main window's logical pixels instead.
extern int GuideLeft;
extern int GuideTop;
extern int GuideWidth;
extern int GuideHeight;
// How large the drawer shows its pieces: a percent of their full size (see
// DrawerSizes in play/drawer_fit.h), or 0 for as large as its width shows
// them whole; whether it groups them by main colour, and whether it shows
// only the pieces with a straight side.
extern int DrawerSize;
extern bool DrawerByColour;
extern bool DrawerEdgesOnly;
// A faint copy of the picture on the board under the pieces, and how
// strong it shows, in percent (GhostLeast..GhostMost).
extern bool GhostPicture;
extern int GhostStrength;
inline constexpr int GhostLeast = 5;
inline constexpr int GhostMost = 60;
inline constexpr int GhostDefault = 25;

// Preferences back to their defaults; leaves the paths, the level, the
// switches and the high scores alone.
void LoadDefaults();
// Everything from the registry; values missing there take their defaults.
// A value that holds no number where one is expected takes its default too,
// the others are read all the same, and then ERegistryException naming the
// first such value is raised.
void LoadSettings();
// Everything to the registry. False, and SaveFailed called, when the store
// could not be written (a read-only settings file, a full disk): what was
// there stays as it was.
bool SaveSettings();
// Told of every failed SaveSettings, whoever called it; set by the window.
extern std::function<void()> SaveFailed;

// Every value of the store as it stands in memory, to be put back later
// without going through the registry (which may be unwritable or hold
// something older).
struct TSettingsCopy {
    std::vector<std::variant<QString, int, bool>> Values;
};
TSettingsCopy CopySettings();
void RestoreSettings(const TSettingsCopy& copy);

// The changes one dialog made to the store, and only those. The game goes on
// while a dialog is open: the clock ticks, a game finished just before may
// ask for a name over it and enter a high score. Taking back the whole store
// as it stood at opening would throw such things away; taking back only the
// dialog's own changes cannot.
class TSettingsChanges {
public:
    // Runs change and notes every value it altered, with the value it had
    // before the first such change.
    void Record(const std::function<void()>& change);
    // Every noted value goes back to what it was before; a value that
    // something else has set again since is left as it now stands.
    void Undo();

private:
    TSettingsCopy FBefore;            // per value: before the first change
    TSettingsCopy FAfter;             // per value: after the last change
    std::vector<bool> FChanged;
};

// The number of values that LoadSettings reads and SaveSettings writes: the
// game's classic ones and those added beside them since.
inline constexpr int ClassicValueCount = 51;
inline constexpr int ValueCount = ClassicValueCount + 14;

// Written by SaveSettings beside those values: the folder of the game that
// saved them, with which LoadSettings tells the game's own file paths from
// the player's (see FindMovedOwnFiles). Not a setting of the player's, so
// neither in ValueCount nor in a TSettingsCopy.
inline constexpr const char* GameFolderValue = "Game folder";

// Also beside the values, written in the same save as the high-score tables:
// the identity of the won game whose time they took last (see
// store/won_game.h), so that a start after a kill between the two never
// asks for that time again. Empty when none. Not a preference either.
inline constexpr const char* EnteredGameValue = "Entered game";
extern QString EnteredGame;

// Also beside the values: a note of the unfinished game's keeper on a saved
// game that must not come back although its file could be neither removed
// nor moved aside (a read-only data folder), or whose resume is under way.
// Kept by the keeper alone; SaveSettings leaves it as it is. Both may be
// called from any thread; writing an empty note removes it.
inline constexpr const char* SavedGameNoteValue = "Unfinished game note";
QString ReadSavedGameNote();
bool WriteSavedGameNote(const QString& note);

} // namespace Infobank
