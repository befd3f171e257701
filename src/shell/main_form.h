#pragma once
// The main window: menus, tool bar, the play area and the drawer. It owns all
// game state; the logic it runs lives in the widget-free model code of
// puzzle/, play/, store/, pictures/ and audio/.

#include "pictures/board_picture.h"
#include "platform/controls.h"
#include "play/drawer_fit.h"
#include "play/game_flow.h"
#include "play/rendering.h"
#include "puzzle/board.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <memory>

class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTimer;
class QButtonGroup;
class TCGauge;
class TMediaPlayer;
class TViewForm;
class TDragWindow;
class TDragSession;
class TKeyPlay;
struct TKeyOutcome;
class TPauseCover;
class TGameKeeper;
struct TDragGeometry;
struct TDragOutcome;
struct TOwnPicture;

// Command identifiers of the menu items, as a posted WM_COMMAND carries them.
enum TCommandId : int {
    cmdReset = 101,
    cmdNew,
    cmdPause,
    cmdHighRecord,
    cmdExit,
    cmdBasic,
    cmdMiddle,
    cmdAdvance,
    cmdUser,
    cmdMusic,
    cmdSound,
    cmdSourcePic,
    cmdSetup,
    cmdAbout,
    cmdEdgeFirst,
    cmdClickToLift,
    cmdAskNewGame,
    cmdDrawerByColour,
    cmdDrawerEdgesOnly,
    cmdGhostPicture,
    cmdDrawerSize, // and one each for the sizes after it, the fit to the width last
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // Components.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* GameMenu = nullptr;
    QMenu* Option1 = nullptr;
    QMenu* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    TMenuItem* CmReset = nullptr;
    TMenuItem* CmNew = nullptr;
    TMenuItem* CmPause = nullptr;
    TMenuItem* CmHighRecord = nullptr;
    TMenuItem* CmExit = nullptr;
    TMenuItem* CmBasic = nullptr;
    TMenuItem* CmMiddle = nullptr;
    TMenuItem* CmAdvance = nullptr;
    TMenuItem* CmUser = nullptr;
    TMenuItem* CmMusic = nullptr;
    TMenuItem* CmSound = nullptr;
    TMenuItem* CmSourcePic = nullptr;
    TMenuItem* CmSetup = nullptr;
    TMenuItem* CmAbout = nullptr;
    // Beside the classic menu: the drawer shows the edge pieces first.
    TMenuItem* CmEdgeFirst = nullptr;
    TMenuItem* CmClickToLift = nullptr;
    TMenuItem* CmAskNewGame = nullptr;
    // How large the drawer shows its pieces: one item per size of
    // DrawerSizes, then the fit to its width; and its sort and filter.
    QMenu* DrawerSizeMenu = nullptr;
    QList<TMenuItem*> CmDrawerSizes;
    TMenuItem* CmDrawerByColour = nullptr;
    TMenuItem* CmDrawerEdgesOnly = nullptr;
    // The faint picture on the board under the pieces.
    TMenuItem* CmGhostPicture = nullptr;
    QFrame* MainPanel = nullptr;
    TSpeedButton* ResetBtn = nullptr;
    TSpeedButton* NewBtn = nullptr;
    TSpeedButton* BasicBtn = nullptr;
    TSpeedButton* MiddleBtn = nullptr;
    TSpeedButton* AdvanceBtn = nullptr;
    TSpeedButton* UserBtn = nullptr;
    TSpeedButton* MusicBtn = nullptr;
    TSpeedButton* SoundBtn = nullptr;
    TSpeedButton* SourcePicBtn = nullptr;
    TSpeedButton* HighRecordBtn = nullptr;
    TSpeedButton* SetupBtn = nullptr;
    TCGauge* PercentPie = nullptr;
    QLabel* TimerText = nullptr;
    QScrollArea* PlayScrollBox = nullptr;
    TPaintBox* PlayPaintBox = nullptr;
    QSplitter* ClientSplitter = nullptr;
    QScrollArea* DrawerScrollBox = nullptr;
    TPaintBox* DrawerPaintBox = nullptr;
    TMediaPlayer* BackMusic = nullptr;
    QTimer* ClockTimer = nullptr;

    // Own fields. The board fields (FBoxBitmap, FBoardLeft, FBoardTop, FCols,
    // FRows, FPieceWidth, FPieceHeight, FPieceCount, FPieces) are the board's,
    // the clock and the game's flags the flow's.
    TBoard Board;
    bool FTracking = false;
    int FPressX = 0;
    int FPressY = 0;
    int FDragIndex = -1;
    int FGrabX = 0;
    int FGrabY = 0;
    int FSlotWidth = 1;
    int FSlotHeight = 1;
    // The drawer's whole layout (FSlotWidth and FSlotHeight mirror it), in
    // board pixels, with the size its pieces are shown at.
    TDrawerLayout FDrawerLayout;
    // Wheel turns over the drawer not yet worth a row of slots.
    TWheelRows FDrawerWheel;
    // Ctrl + wheel turns over the drawer not yet worth a step of its size.
    TWheelRows FDrawerSizeWheel;
    // The main colour of each cell of the cut the drawer shows, by
    // HomeIndex, worked out when first asked for after a cut.
    std::vector<int> FColourGroups;
    qint64 FColourGroupsOf = 0; // the picture they were worked out from
    int FColourGroupsCells = 0;
    // The faded picture under the pieces, made once per picture, place,
    // background and strength.
    TGhostCache FGhost;
    // The drag image on the screen: where it lies and the lifted drawing,
    // null outside a drag. The window system keeps the pixels beneath it,
    // or, with the image inside this window, they are painted anew.
    QRect FSavedRect;
    std::unique_ptr<QImage> FSavedBitmap;
    // The loose pieces' raised drawings, kept from paint to paint.
    TRaisedCache FRaisedCache;
    // Whether the drag image is drawn inside this window, above the play
    // area and the drawer, instead of in a window of its own: where the
    // window system lets no program place its windows. Decided from the
    // platform at creation; the next drag follows a change.
    bool FDragImageInside = false;
    // The window's state as it was before it was last minimized, to come
    // back in (the window system may have reported it otherwise meanwhile).
    Qt::WindowStates FStateBeforeMinimize = Qt::WindowNoState;
    // Where the window system never says that a window was minimized or
    // came back (Wayland): minimized at our word or its decoration's, and
    // not brought back by a second start since (the desktop may have done
    // it unseen; the window is then only put on the screen anew).
    bool FMinimizedUnseen = false;
    bool FWatchingState = false;

    // Command handlers.
    void CmResetClick();
    void CmNewClick();
    void CmPauseClick();
    void CmHighRecordClick();
    void CmExitClick();
    void CmBasicClick();
    void CmMiddleClick();
    void CmAdvanceClick();
    void CmUserClick();
    void CmMusicClick();
    void CmSoundClick();
    void CmSourcePicClick();
    void CmSetupClick();
    void CmAboutClick();
    void CmEdgeFirstClick();
    void CmClickToLiftClick();
    void CmAskNewGameClick();
    void CmDrawerByColourClick();
    void CmDrawerEdgesOnlyClick();
    void CmGhostPictureClick();
    // The drawer shows its pieces at size (a percent of DrawerSizes, or
    // DrawerFitWidth), kept as the player's choice.
    void SetDrawerSize(int size);
    void BackMusicNotify();
    void ClockTimerTimer();
    void AppMinimize();
    void AppRestore();

    // Form events.
    void FormCreate();
    void FormShow();
    void FormClose();

    // Board operations.
    int PopupBlock(int index);
    void FreePieces();

    // Cutting, turning and generating (their model lives in puzzle/).
    void GeneratePuzzle();
    void MakePiece(int index);
    QImage GetMask(int id, int turns);
    QImage TurnBitmap(QImage src);
    void TurnPiece(TPieceInfo& piece);

    // The picture (pictures/) and the finished-picture window.
    void SetBoxBitmap(const QImage& picture);
    // Makes the picture of source the current one, fitted into the board the
    // next cut would be made on. Raises, with nothing changed, when the
    // picture cannot be had.
    void SetPictureSource(const TPictureSource& source);
    // The board the next cut is made on: the player's board size, the play
    // area's visible size and the screen's scale as they are now.
    TBoardGeometry NextGeometry() const;
    // A picture file of the player's own: on success it becomes the picture,
    // is remembered for the next start and a new game begins; otherwise the
    // error box says why and the picture, the game and the settings stay.
    bool OpenPictureFile(const QString& fileName);
    void UpdateViewImage();
    // The finished-picture window this window shows, hides and refreshes.
    void AttachViewForm(TViewForm* view);
    // Sizes and places the guide as it is first shown: as the player left
    // it, else beside the board.
    void PlaceViewForm();
    // A panel that its play area no longer holds where it is (the drawer
    // or the window resized) goes beside the board again at its size.
    void ReplaceViewForm();
    // The guide's place and size as stored: on the desktop for a window, in
    // the main window for a panel.
    QRect GuideStoredPlace() const;
    void ShowGuideAtStart();
    TViewForm* ViewFormOf() const;

    // The play area and the drawer (play/).
    int PieceAt(int x, int y) const;
    int DrawerPieceAt(int x, int y);
    void UpdateProgress();
    void LayoutDrawer();
    void InvalidatePiece(int index);
    void DrawDragImage(int screenX, int screenY, const TPieceInfo& piece);
    void RestoreBackground();
    QSize PlayExtent() const;
    void PlayPaintBoxPaint(QPainter& canvas, const QRect& clip);
    void PlayScrollBoxResize();
    void DrawerPaintBoxPaint(QPainter& canvas, const QRect& clip);
    void DrawerScrollBoxResize();
    // A wheel turn over the drawer: moves it by rows of slots. False when
    // the scroll box's own handling is to take it (a page with Shift or
    // Ctrl, a sideways turn).
    bool DrawerScrollBoxWheel(int angleX, int angleY, Qt::KeyboardModifiers shift);
    // The drawer's width as the player dragged it, kept for the next start.
    void ClientSplitterMoved();
    void PlayPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PlayPaintBoxMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void PlayPaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void DrawerPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void DrawerPaintBoxMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void DrawerPaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // A wheel turn over the play area or the drawer while a piece is in the
    // air turns the piece; false when nothing is lifted.
    bool LiftedPieceWheel(int angleX, int angleY);
    // The click-to-lift setting carried into its menu check, the drag and
    // the surfaces, which then report the pointer with no button held.
    void ApplyClickToLift();
    // Ends an open drag without its release: the piece goes back where it
    // was picked up, the drag image goes, nothing is played. Anything that
    // takes the mouse or the board away from a drag calls this first.
    void CancelDrag();
    // A key pressed while the play area or the drawer has the keyboard:
    // true when the game took it.
    bool SurfaceKey(TPaintBox* surface, int key, Qt::KeyboardModifiers modifiers);
    // The keyboard's focus and lift, in its model.
    TKeyPlay& Keys();

    // After the preferences were confirmed: reopens the background music
    // when its file setting changed; issues no play.
    void ReopenMusicIfChanged();

    // The effect files are settings; every effect of the game is asked for
    // here, which plays it asynchronously unless the sound switch is off.
    void PlayEffect(const QString& soundFile);
    // The win effect, played synchronously under the sound switch.
    void PlayEffectSync(const QString& soundFile);

    // The checked level: 0 Basic, 1 Middle, 2 Advance, 3 User.
    int CheckedLevel() const;
    // Columns and rows of the checked level for the current picture.
    QSize LevelGrid() const;
    // A finished game of a preset level (0..2) taking s seconds: when fast
    // enough asks for the name, enters it and answers true.
    bool HighScoreEntry(int level, uint32_t s);
    // Before a command that replaces the game: a won game's time is entered
    // now. False when it cannot be yet (the name is being asked for further
    // up, or the window closes): the command does not go on.
    bool WinEnteredFirst(bool replayAfter);
    // The picture the next cut on a board of geometry g is made from.
    QImage NextCutPicture(const TBoardGeometry& g);

    // The picture shown at start, beside the executable.
    virtual QString StartPictureFile() const;
    // Reads a picture file of the player's own, fitted to the board. The
    // window calls it under the hourglass: a large photo takes seconds.
    virtual TOwnPicture ReadPictureFile(const QString& fileName, QSize box);

    // The unfinished game. Its file, in the player's data folder.
    virtual QString SavedGameFile() const;
    // Writes the game if the flow keeps it; waits for the disk when asked to.
    void SaveGame(bool wait);
    // Forgets the saved game at once.
    void DiscardGame();
    // At start: brings back the saved game, paused until the first move or
    // Space; a damaged file is moved aside and the player told once.
    void ResumeSavedGame();
    TGameKeeper& Keeper();
    // Tells the player once for this window, from whatever thread, that the
    // unfinished game or the settings could not be written; the first call
    // starts watching the keeper and the settings for it.
    void ReportStoreFailures();
    // A quit that cannot wait for the close (a second quit signal while
    // something holds the close up): what the close keeps is kept now, as
    // far as the close has not kept it yet.
    void KeepForQuit();

    TGameFlow& Flow() { return FFlow; }
    const TGameFlow& Flow() const { return FFlow; }
    // Carries out what the flow answered to an event.
    void CarryOut(const TFlowOutcome& outcome);
    // The 暫停 cover or notice.
    TPauseCover* PauseCover() const { return FPauseCover; }

    // The menu item with that command identifier, or null.
    TMenuItem* MenuItemOf(int command) const;
    bool BringToFront(); // another start of the game asks for the window; false once it has closed

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateComponents();
    void CreateMenus();
    void CreateToolBar();
    void CreateClientArea();
    void NameControls();
    void SetLevelChecked(TMenuItem* item, TSpeedButton* button);
    // Whether the picture fitted for geometry g can be played cut into that
    // grid; if not, the error box says so (naming the file when given).
    bool GridPlayableOrSay(QSize picture, QSize grid, const QString& file, const TBoardGeometry& g);
    // The same for the current picture at a level; a refused level leaves
    // the checked one shown on the tool buttons.
    bool LevelPlayableOrSay(int level, int userCols = 0, int userRows = 0);
    void ShowCheckedLevel();
    // The drag lives in its session; the handlers feed it and carry out
    // what it answers, mirroring its state into the drag fields.
    TDragSession& Drag();
    TDragGeometry DragGeometry() const;
    TDrawerLayout DrawerLayout() const;
    void CarryOut(const TDragOutcome& outcome);
    void CarryOut(const TKeyOutcome& outcome);
    // The ring round the focused piece or slot, on a surface with the keyboard.
    void PaintKeyFocus(TPaintBox* surface, QPainter& canvas);
    // Tells a screen reader what the keyboard's play did on the surface.
    void Announce(TPaintBox* surface, const QString& text);
    void PostReset();
    // Whether the game under way may be thrown away for a new one: asks the
    // player first when the flow says so.
    bool AgreeToNewGame();
    // The picture fitted into g's box becomes the board's, before any cut.
    void InstallBoxBitmap(QImage fitted, const TBoardGeometry& g);
    // The player's picture file read for the next cut and made the current
    // one; when it cannot be used, says why if tell, and changes nothing.
    bool InstallOwnPicture(const QString& fileName, bool tell);
    // Logical points and rectangles of the two surfaces in board pixels.
    QPoint BoardPointOf(TPaintBox* surface, int x, int y) const;
    QRect LogicalRectOf(const QRect& board) const;
    void UpdatePlayRect(const QRect& board);

    void UpdateCover();
    // Places the guide as stored, or beside the board at its size.
    void PlaceGuide(bool asStored);
    // Checks a level's menu item and button; any other value: Basic.
    void CheckLevel(int level);
    // A left press told to the flow; false: it goes no further.
    bool FlowPress(bool onPiece);

    TGameFlow FFlow;
    TPauseCover* FPauseCover = nullptr;
    // Null once the window is gone: it may go before this one, which still
    // lays the cover (and so the guide) as its last game goes.
    QPointer<TViewForm> FViewForm;
    bool FGuideAwaitsExpose = false; // shown at start once the window is on the screen
    std::unique_ptr<TDragWindow> FDragWindow;
    std::unique_ptr<TDragSession> FDrag;
    std::unique_ptr<TKeyPlay> FKeys;
    std::unique_ptr<TGameKeeper> FKeeper;
    QList<TMenuItem*> FLevelItems;
    QList<TMenuItem*> FAllItems;
    QButtonGroup* FLevelButtons = nullptr;
};

extern TMainForm* MainForm;
