#include "store/infobank.h"

#include "platform/datafiles.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "puzzle/board_geometry.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace Infobank {

QString BitmapFileName;
QString BitmapPath;
QString PuzzlePath;
int Level = 0;
bool SoundOn = false;
bool MusicOn = false;
bool ShowSourcePicture = false;
int MaskModal = 0;
QString MusicBackground;
int BackgroundMode = 0;
int BackgroundColor = 0;
int DrawerMode = 0;
int DrawerColor = 0;
QString SoundPress;
QString SoundRelease;
QString SoundFixed;
QString SoundError;
QString SoundRotate;
QString SoundWin;
std::array<QString, RecordCount> BasicRecorder;
std::array<int, RecordCount> BasicRecorderTimer {};
std::array<QString, RecordCount> MiddleRecorder;
std::array<int, RecordCount> MiddleRecorderTimer {};
std::array<QString, RecordCount> AdvanceRecorder;
std::array<int, RecordCount> AdvanceRecorderTimer {};
int UserDefineH = 0;
int UserDefineV = 0;
int BoardSize = 0;
int DrawerWidth = 0;
bool DrawerEdgeFirst = false;
bool ClickToLift = false;
int GuideLeft = 0;
int GuideTop = 0;
int GuideWidth = 0;
int GuideHeight = 0;
int DrawerSize = 100;
bool DrawerByColour = false;
bool DrawerEdgesOnly = false;
bool GhostPicture = false;
int GhostStrength = GhostDefault;
QString EnteredGame;
bool AskBeforeNewGame = true;

namespace {

enum class TValueType { String, Integer, Bool };

struct TValue {
    QString Name;
    TValueType Type;
    QString* Text = nullptr;
    int* Number = nullptr;
    bool* Flag = nullptr;
};

// The registry values in the order in which they are read and written.
std::vector<TValue> Values()
{
    std::vector<TValue> v;
    auto text = [&](const QString& name, QString& g) { v.push_back({ name, TValueType::String, &g }); };
    auto number = [&](const QString& name, int& g) { v.push_back({ name, TValueType::Integer, nullptr, &g }); };
    auto flag = [&](const QString& name, bool& g) { v.push_back({ name, TValueType::Bool, nullptr, nullptr, &g }); };

    text(QStringLiteral("Bitmap file name"), BitmapFileName);
    text(QStringLiteral("Bitmap path"), BitmapPath);
    text(QStringLiteral("Puzzle path"), PuzzlePath);
    number(QStringLiteral("Level"), Level);
    flag(QStringLiteral("Sound"), SoundOn);
    flag(QStringLiteral("Music"), MusicOn);
    flag(QStringLiteral("Source picture"), ShowSourcePicture);
    number(QStringLiteral("Mask modal"), MaskModal);
    text(QStringLiteral("Music background"), MusicBackground);
    number(QStringLiteral("Background mode"), BackgroundMode);
    number(QStringLiteral("Background color"), BackgroundColor);
    number(QStringLiteral("Drawer mode"), DrawerMode);
    number(QStringLiteral("Drawer color"), DrawerColor);
    text(QStringLiteral("Sound press"), SoundPress);
    text(QStringLiteral("Sound release"), SoundRelease);
    text(QStringLiteral("Sound fixed"), SoundFixed);
    text(QStringLiteral("Sound error"), SoundError);
    text(QStringLiteral("Sound rotate"), SoundRotate);
    text(QStringLiteral("Sound win"), SoundWin);
    for (int i = 0; i < RecordCount; ++i) {
        const QString n = QString::number(i);
        text(QStringLiteral("Basic recorder") + n, BasicRecorder[i]);
        number(QStringLiteral("Basic recorder timer") + n, BasicRecorderTimer[i]);
        text(QStringLiteral("Middle recorder") + n, MiddleRecorder[i]);
        number(QStringLiteral("Middle recorder timer") + n, MiddleRecorderTimer[i]);
        text(QStringLiteral("Advance recorder") + n, AdvanceRecorder[i]);
        number(QStringLiteral("Advance recorder timer") + n, AdvanceRecorderTimer[i]);
    }
    number(QStringLiteral("User define array H"), UserDefineH);
    number(QStringLiteral("User define array V"), UserDefineV);
    // Values added beside the classic ones go after them, in the order added.
    number(QStringLiteral("Board size"), BoardSize);
    number(QStringLiteral("Drawer width"), DrawerWidth);
    flag(QStringLiteral("Drawer edge first"), DrawerEdgeFirst);
    flag(QStringLiteral("Click to lift"), ClickToLift);
    flag(QStringLiteral("Ask before a new game"), AskBeforeNewGame);
    number(QStringLiteral("Guide left"), GuideLeft);
    number(QStringLiteral("Guide top"), GuideTop);
    number(QStringLiteral("Guide width"), GuideWidth);
    number(QStringLiteral("Guide height"), GuideHeight);
    number(QStringLiteral("Drawer piece size"), DrawerSize);
    flag(QStringLiteral("Drawer by colour"), DrawerByColour);
    flag(QStringLiteral("Drawer edges only"), DrawerEdgesOnly);
    flag(QStringLiteral("Ghost picture"), GhostPicture);
    number(QStringLiteral("Ghost strength"), GhostStrength);
    return v;
}

// Values that would break the game are brought into range. An out-of-range
// Level is left for the main window, which takes it as Basic.
void BringIntoRange()
{
    if (MaskModal < 0 || MaskModal > 3)
        MaskModal = 0;
    if (BackgroundMode < 0 || BackgroundMode > 6)
        BackgroundMode = 0;
    if (DrawerMode < 0 || DrawerMode > 6)
        DrawerMode = 0;
    UserDefineH = std::clamp(UserDefineH, 2, 40);
    UserDefineV = std::clamp(UserDefineV, 2, 40);
    // An unknown board (a newer game's, or a hand-edited file) is the classic.
    if (BoardSize < 0 || BoardSize >= BoardSizeCount)
        BoardSize = bsClassic;
    if (DrawerWidth < 0)
        DrawerWidth = 0;
    // A guide with no size (or a nonsense one) opens at its first-start size.
    if (GuideWidth <= 0 || GuideHeight <= 0)
        GuideWidth = GuideHeight = 0;
    // A size the drawer does not offer shows the pieces at full size.
    if (DrawerSize != 0 && DrawerSize != 25 && DrawerSize != 35 && DrawerSize != 50 && DrawerSize != 75)
        DrawerSize = 100;
    if (GhostStrength < GhostLeast || GhostStrength > GhostMost)
        GhostStrength = GhostDefault;
}

// The folder of the game that saved the settings, read before the paths are
// looked at; empty for settings saved before it was recorded.
QString RecordedGameFolder;

// The settings hold the game's own files as full paths. After the game has
// been moved or installed elsewhere those paths name nothing, and every
// start would report the missing files: such paths are taken to the copies
// the game has now. Only paths into the folder the saving game recorded are
// the game's own; the player's files are left as they are, wherever they lie
// and whether or not they can be reached today.
void FindMovedOwnFiles()
{
    const std::pair<QString*, const char*> files[] = { { &MusicBackground, "music.mid" },
        { &SoundPress, "press.wav" }, { &SoundRelease, "release.wav" }, { &SoundFixed, "fixed.wav" },
        { &SoundError, "error.wav" }, { &SoundRotate, "rotate.wav" }, { &SoundWin, "win.wav" } };
    std::vector<TStoredOwnFile> stored;
    for (const auto& [setting, name] : files)
        stored.push_back({ *setting, QLatin1String(name) });
    const QStringList loaded = ::FindMovedOwnFiles(stored, RecordedGameFolder);
    for (std::size_t i = 0; i < stored.size(); ++i)
        *files[i].first = loaded[qsizetype(i)];
}

} // namespace

void LoadDefaults()
{
    MaskModal = 0;
    MusicBackground = OwnFile(QStringLiteral("music.mid"));
    BackgroundMode = 0;
    BackgroundColor = 0x408000;
    DrawerMode = 0;
    DrawerColor = 0xFFFF;
    SoundPress = OwnFile(QStringLiteral("press.wav"));
    SoundRelease = OwnFile(QStringLiteral("release.wav"));
    SoundFixed = OwnFile(QStringLiteral("fixed.wav"));
    SoundError = OwnFile(QStringLiteral("error.wav"));
    SoundRotate = OwnFile(QStringLiteral("rotate.wav"));
    SoundWin = OwnFile(QStringLiteral("win.wav"));
    UserDefineH = 2;
    UserDefineV = 2;
    BoardSize = bsClassic;
    GhostStrength = GhostDefault;
}

void LoadSettings()
{
    LoadDefaults();
    BitmapFileName.clear();
    BitmapPath.clear();
    PuzzlePath.clear();
    Level = 0;
    SoundOn = true;
    MusicOn = true;
    ShowSourcePicture = true;
    DrawerWidth = 0;
    DrawerEdgeFirst = false;
    ClickToLift = false;
    GuideLeft = GuideTop = GuideWidth = GuideHeight = 0;
    DrawerSize = 100;
    DrawerByColour = false;
    DrawerEdgesOnly = false;
    GhostPicture = false;
    GhostStrength = GhostDefault;
    EnteredGame.clear();
    AskBeforeNewGame = true;
    for (int i = 0; i < RecordCount; ++i) {
        BasicRecorder[i] = MiddleRecorder[i] = AdvanceRecorder[i] = QLatin1String(NoRecordName);
        BasicRecorderTimer[i] = MiddleRecorderTimer[i] = AdvanceRecorderTimer[i] = NoRecordTime;
    }

    TRegistry registry;
    if (!registry.OpenKey(QLatin1String(RegistryKey), false))
        return;
    RecordedGameFolder.clear();
    if (registry.ValueExists(QLatin1String(GameFolderValue))) {
        try {
            RecordedGameFolder = registry.ReadString(QLatin1String(GameFolderValue));
        } catch (const ERegistryException&) {
            // Unreadable: the settings are taken as saved before it existed.
        }
    }
    if (registry.ValueExists(QLatin1String(EnteredGameValue))) {
        try {
            EnteredGame = registry.ReadString(QLatin1String(EnteredGameValue));
        } catch (const ERegistryException&) {
            // Unreadable: no game is known to be entered; at worst one is
            // asked for again.
        }
    }
    struct RangeOnExit {
        ~RangeOnExit()
        {
            BringIntoRange();
            FindMovedOwnFiles();
        }
    } range; // also when a bad value is reported
    // A value that holds no number keeps its default and the rest are still
    // read: stopping there would leave every later value, the high scores
    // among them, at its default, and the next save would write those over
    // the player's own. The first such value is reported once all are read.
    std::exception_ptr firstBad;
    for (const TValue& value : Values()) {
        if (!registry.ValueExists(value.Name))
            continue;
        try {
            switch (value.Type) {
            case TValueType::String: *value.Text = registry.ReadString(value.Name); break;
            case TValueType::Integer: *value.Number = registry.ReadInteger(value.Name); break;
            case TValueType::Bool: *value.Flag = registry.ReadBool(value.Name); break;
            }
        } catch (const ERegistryException&) {
            if (!firstBad)
                firstBad = std::current_exception();
        }
    }
    if (firstBad)
        std::rethrow_exception(firstBad);
}

std::function<void()> SaveFailed;

bool SaveSettings()
{
    TRegistry registry;
    if (!registry.OpenKey(QLatin1String(RegistryKey), true)) {
        if (SaveFailed)
            SaveFailed();
        return false;
    }
    for (const TValue& value : Values()) {
        switch (value.Type) {
        case TValueType::String: registry.WriteString(value.Name, *value.Text); break;
        case TValueType::Integer: registry.WriteInteger(value.Name, *value.Number); break;
        case TValueType::Bool: registry.WriteBool(value.Name, *value.Flag); break;
        }
    }
    // Beside the values: where this game's own files are, so that the next
    // load knows which stored paths were its own should it have moved.
    registry.WriteString(QLatin1String(GameFolderValue), GameFolder());
    // With the tables, in the same write: a table on the disk never lacks
    // the note of the game it took its last time from.
    if (EnteredGame.isEmpty())
        registry.DeleteValue(QLatin1String(EnteredGameValue));
    else
        registry.WriteString(QLatin1String(EnteredGameValue), EnteredGame);
    if (!registry.CloseKey()) {
        if (SaveFailed)
            SaveFailed();
        return false;
    }
    return true;
}

QString ReadSavedGameNote()
{
    TRegistry registry;
    if (!registry.OpenKey(QLatin1String(RegistryKey), false) || !registry.ValueExists(QLatin1String(SavedGameNoteValue)))
        return QString();
    return registry.ReadString(QLatin1String(SavedGameNoteValue));
}

bool WriteSavedGameNote(const QString& note)
{
    TRegistry registry;
    if (note.isEmpty()) {
        if (!registry.OpenKey(QLatin1String(RegistryKey), false) || !registry.ValueExists(QLatin1String(SavedGameNoteValue)))
            return true;
        registry.DeleteValue(QLatin1String(SavedGameNoteValue));
    } else {
        if (!registry.OpenKey(QLatin1String(RegistryKey), true))
            return false;
        registry.WriteString(QLatin1String(SavedGameNoteValue), note);
    }
    return registry.CloseKey();
}

TSettingsCopy CopySettings()
{
    TSettingsCopy copy;
    for (const TValue& value : Values()) {
        switch (value.Type) {
        case TValueType::String: copy.Values.emplace_back(*value.Text); break;
        case TValueType::Integer: copy.Values.emplace_back(*value.Number); break;
        case TValueType::Bool: copy.Values.emplace_back(*value.Flag); break;
        }
    }
    return copy;
}

void RestoreSettings(const TSettingsCopy& copy)
{
    const std::vector<TValue> values = Values();
    if (copy.Values.size() != values.size())
        return;
    for (size_t i = 0; i < values.size(); ++i) {
        const TValue& value = values[i];
        switch (value.Type) {
        case TValueType::String: *value.Text = std::get<QString>(copy.Values[i]); break;
        case TValueType::Integer: *value.Number = std::get<int>(copy.Values[i]); break;
        case TValueType::Bool: *value.Flag = std::get<bool>(copy.Values[i]); break;
        }
    }
}

void TSettingsChanges::Record(const std::function<void()>& change)
{
    const TSettingsCopy before = CopySettings();
    change();
    const TSettingsCopy after = CopySettings();
    if (FChanged.empty()) {
        FBefore = before;
        FAfter = after;
        FChanged.assign(after.Values.size(), false);
    }
    for (size_t i = 0; i < after.Values.size(); ++i) {
        if (after.Values[i] == before.Values[i])
            continue;
        if (!FChanged[i])
            FBefore.Values[i] = before.Values[i];
        FChanged[i] = true;
        FAfter.Values[i] = after.Values[i];
    }
}

void TSettingsChanges::Undo()
{
    if (FChanged.empty())
        return;
    TSettingsCopy now = CopySettings();
    for (size_t i = 0; i < now.Values.size(); ++i)
        if (FChanged[i] && now.Values[i] == FAfter.Values[i])
            now.Values[i] = FBefore.Values[i];
    RestoreSettings(now);
    FChanged.clear();
    FBefore.Values.clear();
    FAfter.Values.clear();
}

} // namespace Infobank
