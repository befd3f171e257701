#include "shell/main_form.h"

#include "audio/mediaplayer.h"
#include "dialogs/about.h"
#include "dialogs/setup.h"
#include "audio/sound.h"
#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/datafiles.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/gauge.h"
#include "platform/grip_splitter.h"
#include "platform/messages.h"
#include "pictures/own_picture.h"
#include "pictures/picture_file.h"
#include "pictures/sel_samp.h"
#include "platform/resources.h"
#include "platform/tickcount.h"
#include "play/drag_session.h"
#include "play/drag_window.h"
#include "play/key_focus.h"
#include "play/pause_cover.h"
#include "play/view_form.h"
#include "puzzle/grid_rules.h"
#include "platform/button_art.h"
#include "store/infobank.h"
#include "store/saved_game.h"

#include <QButtonGroup>
#include <QWheelEvent>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QFrame>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TMainForm* MainForm = nullptr;

namespace {

void SetBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A large photo takes seconds to read; the pointer says so meanwhile.
TOwnPicture ReadUnderHourglass(TMainForm& form, const QString& fileName, QSize box)
{
    TBusyCursor busy;
    return form.ReadPictureFile(fileName, box);
}

QScrollArea* NewScrollBox(QWidget* parent)
{
    auto* box = new QScrollArea(parent);
    // Two pixels of sunken border on every side.
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setLineWidth(2);
    box->setWidgetResizable(false);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

TMainForm::TMainForm(QWidget* owner)
    : QMainWindow(owner)
    , FFlow([] { return GetTickCount(); }, PlatformConfirmsMinimize(QGuiApplication::platformName()))
{
    FDragImageInside = !PlatformPlacesWindows(QGuiApplication::platformName());
    CreateComponents();
    if (!Application->MainForm())
        Application->SetMainForm(this);
    FormCreate();
}

TMainForm::~TMainForm()
{
    FSavedBitmap.reset();
    if (Board.HasPieces())
        FreePieces();
    if (MainForm == this)
        MainForm = nullptr;
    if (Application->MainForm() == this) {
        Application->SetMainForm(nullptr);
        Application->OnMinimize = nullptr;
        Application->OnRestore = nullptr;
        Application->OnErrorBox = nullptr;
    }
}

void TMainForm::CreateComponents()
{
    setWindowTitle(QStringLiteral("Pelmora"));
    setWindowIcon(ProgramIcon());
    // A picture file dropped anywhere on the window becomes the picture.
    setAcceptDrops(true);
    setFont(DialogFont());

    CreateMenus();

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(client);

    MainPanel = new QFrame(client);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    MainPanel->setFixedHeight(33);
    MainPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    MainPanel->setLineWidth(1);
    SetBackground(MainPanel, QColor(0x80, 0x80, 0x00)); // olive until first shown
    column->addWidget(MainPanel);
    CreateToolBar();

    CreateClientArea();
    column->addWidget(ClientSplitter, 1);

    BackMusic = new TMediaPlayer(this);
    BackMusic->FileName = QStringLiteral("Music.MID");
    connect(BackMusic, &TMediaPlayer::Notify, this, [this] { Application->Guard([this] { BackMusicNotify(); }); });

    ClockTimer = new QTimer(this);
    ClockTimer->setInterval(1500);
    connect(ClockTimer, &QTimer::timeout, this, [this] { Application->Guard([this] { ClockTimerTimer(); }); });
    ClockTimer->start();

    NameControls();
}

// What a screen reader calls the controls whose faces are pictures or
// paintings; the tool buttons are named by their hints when made.
void TMainForm::NameControls()
{
    SetAccessibleText(PercentPie, QStringLiteral("已固定的圖片"), QStringLiteral("已固定在原位的圖片片數"));
    SetReadingCaption(TimerText, QStringLiteral("遊戲時間"));
    SetAccessibleText(PlayPaintBox, QStringLiteral("遊戲區"),
        QStringLiteral("把圖片拖到原位固定；按一下圖片可旋轉"));
    SetAccessibleText(DrawerPaintBox, QStringLiteral("存放區"),
        QStringLiteral("尚未放到遊戲區的圖片。鍵盤：方向鍵選圖片，Enter 拿起與放下，R 旋轉，Esc 放回"));
    SetAccessibleText(ClientSplitter->handle(1), QStringLiteral("存放區寬度"), QStringLiteral("向左右拖曳可改變存放區的寬度"));
    SetAccessibleText(PlayScrollBox->horizontalScrollBar(), QStringLiteral("遊戲區水平捲軸"));
    SetAccessibleText(PlayScrollBox->verticalScrollBar(), QStringLiteral("遊戲區垂直捲軸"));
    SetAccessibleText(DrawerScrollBox->horizontalScrollBar(), QStringLiteral("存放區水平捲軸"));
    SetAccessibleText(DrawerScrollBox->verticalScrollBar(), QStringLiteral("存放區垂直捲軸"));
}

void TMainForm::CreateMenus()
{
    MainMenu1 = menuBar();
    auto item = [this](const QString& caption, int command, void (TMainForm::*handler)()) {
        auto* menuItem = new TMenuItem(caption, this, command);
        menuItem->OnClick = [this, handler] { (this->*handler)(); };
        FAllItems.append(menuItem);
        return menuItem;
    };

    GameMenu = MainMenu1->addMenu(QStringLiteral("遊戲(&G)"));
    CmReset = item(QStringLiteral("再玩一次(&R)"), cmdReset, &TMainForm::CmResetClick);
    CmNew = item(QStringLiteral("新的圖片(&N)..."), cmdNew, &TMainForm::CmNewClick);
    CmPause = item(QStringLiteral("暫停(&P)"), cmdPause, &TMainForm::CmPauseClick);
    CmPause->setShortcut(QKeySequence(Qt::Key_Space));
    CmPause->setShortcutContext(Qt::WindowShortcut);
    CmHighRecord = item(QStringLiteral("最高記錄(&H)..."), cmdHighRecord, &TMainForm::CmHighRecordClick);
    CmExit = item(QStringLiteral("離開(&X)"), cmdExit, &TMainForm::CmExitClick);
    GameMenu->addAction(CmReset);
    GameMenu->addAction(CmNew);
    GameMenu->addAction(CmPause);
    N2 = GameMenu->addSeparator();
    GameMenu->addAction(CmHighRecord);
    N3 = GameMenu->addSeparator();
    GameMenu->addAction(CmExit);

    Option1 = MainMenu1->addMenu(QStringLiteral("選項(&O)"));
    CmBasic = item(QStringLiteral("初學者(&1)"), cmdBasic, &TMainForm::CmBasicClick);
    CmMiddle = item(QStringLiteral("中級者(&2)"), cmdMiddle, &TMainForm::CmMiddleClick);
    CmAdvance = item(QStringLiteral("進階者(&3)"), cmdAdvance, &TMainForm::CmAdvanceClick);
    CmUser = item(QStringLiteral("自訂(&U)..."), cmdUser, &TMainForm::CmUserClick);
    FLevelItems = { CmBasic, CmMiddle, CmAdvance, CmUser };
    for (TMenuItem* level : FLevelItems) {
        level->SetRadioGroup(&FLevelItems);
        level->SetChecked(false);
        Option1->addAction(level);
    }
    CmBasic->SetChecked(true);
    N4 = Option1->addSeparator();
    CmMusic = item(QStringLiteral("音樂(&M)"), cmdMusic, &TMainForm::CmMusicClick);
    CmSound = item(QStringLiteral("音效(&O)"), cmdSound, &TMainForm::CmSoundClick);
    CmSourcePic = item(QStringLiteral("顯示原圖(&P)"), cmdSourcePic, &TMainForm::CmSourcePicClick);
    CmMusic->SetChecked(true);
    CmSound->SetChecked(true);
    CmSourcePic->SetChecked(false);
    Option1->addAction(CmMusic);
    Option1->addAction(CmSound);
    Option1->addAction(CmSourcePic);
    CmEdgeFirst = item(QStringLiteral("邊緣圖片排前面(&E)"), cmdEdgeFirst, &TMainForm::CmEdgeFirstClick);
    CmEdgeFirst->SetChecked(false);
    Option1->addAction(CmEdgeFirst);
    CmDrawerByColour = item(QStringLiteral("存放區依顏色排列(&C)"), cmdDrawerByColour, &TMainForm::CmDrawerByColourClick);
    CmDrawerByColour->SetChecked(false);
    Option1->addAction(CmDrawerByColour);
    CmDrawerEdgesOnly
        = item(QStringLiteral("存放區只放邊緣圖片(&D)"), cmdDrawerEdgesOnly, &TMainForm::CmDrawerEdgesOnlyClick);
    CmDrawerEdgesOnly->SetChecked(false);
    Option1->addAction(CmDrawerEdgesOnly);
    DrawerSizeMenu = Option1->addMenu(QStringLiteral("存放區圖片大小(&Z)"));
    for (int k = 0; k <= int(std::size(DrawerSizes)); ++k) {
        const bool fit = k == int(std::size(DrawerSizes));
        const int size = fit ? DrawerFitWidth : DrawerSizes[k];
        const QString caption = fit ? QStringLiteral("符合存放區寬度(&W)")
                                    : QStringLiteral("%1%(&%2)").arg(size).arg(k + 1);
        TMenuItem* sizeItem = item(caption, cmdDrawerSize + k, &TMainForm::CmEdgeFirstClick);
        sizeItem->OnClick = [this, size] { SetDrawerSize(size); };
        sizeItem->SetRadioGroup(&CmDrawerSizes);
        sizeItem->SetChecked(size == 100);
        CmDrawerSizes.append(sizeItem);
        DrawerSizeMenu->addAction(sizeItem);
    }
    CmGhostPicture = item(QStringLiteral("拼圖板上顯示淡淡的原圖(&G)"), cmdGhostPicture, &TMainForm::CmGhostPictureClick);
    CmGhostPicture->SetChecked(false);
    Option1->addAction(CmGhostPicture);
    CmClickToLift = item(QStringLiteral("點一下拿起圖片(&L)"), cmdClickToLift, &TMainForm::CmClickToLiftClick);
    CmClickToLift->SetChecked(false);
    Option1->addAction(CmClickToLift);
    CmAskNewGame = item(QStringLiteral("開新遊戲前先詢問(&A)"), cmdAskNewGame, &TMainForm::CmAskNewGameClick);
    CmAskNewGame->SetChecked(true);
    Option1->addAction(CmAskNewGame);
    N5 = Option1->addSeparator();
    CmSetup = item(QStringLiteral("偏好設定(&S)..."), cmdSetup, &TMainForm::CmSetupClick);
    Option1->addAction(CmSetup);

    N1 = MainMenu1->addMenu(QStringLiteral("說明(&H)"));
    CmAbout = item(QStringLiteral("關於(&A)..."), cmdAbout, &TMainForm::CmAboutClick);
    N1->addAction(CmAbout);

    // The shortcut works while the menus are closed too.
    for (TMenuItem* menuItem : FAllItems)
        addAction(menuItem);

    // An open menu takes the mouse, and the release of a drag with it.
    for (QMenu* menu : { GameMenu, Option1, N1 })
        connect(menu, &QMenu::aboutToShow, this, [this] { CancelDrag(); });
}

void TMainForm::CreateToolBar()
{
    auto button = [this](int x, TButtonPicture picture, const QString& hint, void (TMainForm::*handler)()) {
        auto* b = new TSpeedButton(MainPanel, x, 4, ButtonPicture(picture), hint);
        b->OnClick = [this, handler] { (this->*handler)(); };
        return b;
    };
    ResetBtn = button(8, TButtonPicture::Reset, QStringLiteral("再玩一次"), &TMainForm::CmResetClick);
    NewBtn = button(34, TButtonPicture::New, QStringLiteral("新的圖片"), &TMainForm::CmNewClick);
    BasicBtn = button(140, TButtonPicture::Basic, QStringLiteral("初學者"), &TMainForm::CmBasicClick);
    MiddleBtn = button(166, TButtonPicture::Middle, QStringLiteral("中級者"), &TMainForm::CmMiddleClick);
    AdvanceBtn = button(192, TButtonPicture::Advance, QStringLiteral("進階者"), &TMainForm::CmAdvanceClick);
    UserBtn = button(218, TButtonPicture::User, QStringLiteral("自訂"), &TMainForm::CmUserClick);
    MusicBtn = button(264, TButtonPicture::Music, QStringLiteral("音樂"), &TMainForm::CmMusicClick);
    SoundBtn = button(292, TButtonPicture::Sound, QStringLiteral("音效"), &TMainForm::CmSoundClick);
    SourcePicBtn = button(320, TButtonPicture::SourcePic, QStringLiteral("顯示原圖"), &TMainForm::CmSourcePicClick);
    HighRecordBtn = button(356, TButtonPicture::HighRecord, QStringLiteral("最高紀錄"), &TMainForm::CmHighRecordClick);
    SetupBtn = button(384, TButtonPicture::Setup, QStringLiteral("偏好設定"), &TMainForm::CmSetupClick);

    // The level buttons are one radio group: exactly one is down.
    FLevelButtons = new QButtonGroup(this);
    FLevelButtons->setExclusive(true);
    for (TSpeedButton* b : { BasicBtn, MiddleBtn, AdvanceBtn, UserBtn }) {
        b->setCheckable(true);
        FLevelButtons->addButton(b);
    }
    BasicBtn->SetDown(true);
    // The switches are toggles of their own (all up allowed).
    for (TSpeedButton* b : { MusicBtn, SoundBtn, SourcePicBtn }) {
        b->setCheckable(true);
        b->SetDown(true);
    }

    PercentPie = new TCGauge(MainPanel);
    PercentPie->setGeometry(424, 4, 50, 25);
    PercentPie->SetBackColor(Qt::yellow);

    TimerText = new QLabel(QStringLiteral("00:00:00"), MainPanel);
    TimerText->setGeometry(492, 4, 93, 25);
    TimerText->setAlignment(Qt::AlignCenter);
    TimerText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    TimerText->setLineWidth(1);
    QFont clockFont(QStringLiteral("Times New Roman"));
    clockFont.setBold(true);
    clockFont.setPixelSize(19);
    TimerText->setFont(clockFont);
    QPalette palette = TimerText->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80)); // navy
    palette.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0x00)); // lime
    TimerText->setPalette(palette);
    TimerText->setAutoFillBackground(true);
}

void TMainForm::CreateClientArea()
{
    // A handle a player can see and hit, at any scale of the screen.
    ClientSplitter = new TGripSplitter(Qt::Horizontal, centralWidget());
    ClientSplitter->setObjectName(QStringLiteral("ClientSplitter"));
    ClientSplitter->setChildrenCollapsible(false);
    ClientSplitter->setOpaqueResize(true);

    PlayScrollBox = NewScrollBox(ClientSplitter);
    PlayScrollBox->setObjectName(QStringLiteral("PlayScrollBox"));
    PlayPaintBox = new TPaintBox;
    PlayPaintBox->setObjectName(QStringLiteral("PlayPaintBox"));
    PlayScrollBox->setWidget(PlayPaintBox);

    DrawerScrollBox = NewScrollBox(ClientSplitter);
    DrawerScrollBox->setObjectName(QStringLiteral("DrawerScrollBox"));
    DrawerPaintBox = new TPaintBox;
    DrawerPaintBox->setObjectName(QStringLiteral("DrawerPaintBox"));
    DrawerScrollBox->setWidget(DrawerPaintBox);
    SetBackground(DrawerScrollBox->viewport(), palette().color(QPalette::Button));
    DrawerScrollBox->viewport()->installEventFilter(this);
    PlayScrollBox->viewport()->installEventFilter(this);

    // The drawer keeps its width when the window is resized; the play area
    // takes the rest.
    ClientSplitter->addWidget(PlayScrollBox);
    ClientSplitter->addWidget(DrawerScrollBox);
    ClientSplitter->setStretchFactor(0, 1);
    ClientSplitter->setStretchFactor(1, 0);
    ClientSplitter->setSizes({ 800, 120 });

    PlayPaintBox->OnPaint = [this](QPainter& canvas, const QRect& clip) { PlayPaintBoxPaint(canvas, clip); };
    DrawerPaintBox->OnPaint = [this](QPainter& canvas, const QRect& clip) { DrawerPaintBoxPaint(canvas, clip); };
    PlayPaintBox->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        PlayPaintBoxMouseDown(b, m, x, y);
    };
    PlayPaintBox->OnMouseMove = [this](Qt::KeyboardModifiers m, int x, int y) { PlayPaintBoxMouseMove(m, x, y); };
    PlayPaintBox->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        PlayPaintBoxMouseUp(b, m, x, y);
    };
    DrawerPaintBox->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        DrawerPaintBoxMouseDown(b, m, x, y);
    };
    DrawerPaintBox->OnMouseMove = [this](Qt::KeyboardModifiers m, int x, int y) { DrawerPaintBoxMouseMove(m, x, y); };
    DrawerPaintBox->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        DrawerPaintBoxMouseUp(b, m, x, y);
    };
    // Tab reaches the play area and the drawer, where the keys play.
    for (TPaintBox* surface : { PlayPaintBox, DrawerPaintBox }) {
        surface->setFocusPolicy(Qt::StrongFocus);
        surface->installEventFilter(this);
    }
    OnResize(PlayScrollBox, [this] { PlayScrollBoxResize(); });
    OnResize(DrawerScrollBox, [this] { DrawerScrollBoxResize(); });
    connect(ClientSplitter, &QSplitter::splitterMoved, this, [this] { ClientSplitterMoved(); });
    // The splitter's grip is reached with Tab; without this the window would
    // hand it the focus whenever it is activated.
    setFocus(Qt::OtherFocusReason);
}

void TMainForm::ClientSplitterMoved() { Infobank::DrawerWidth = DrawerScrollBox->width(); }

// Creation: hint timing, the minimize and restore events, then the settings
// mirrored into the check marks and buttons, which from here on are the
// live switches.
void TMainForm::FormCreate()
{
    Application->SetHintPause(100);
    Application->SetHintHidePause(10000);
    Application->OnMinimize = [this] { AppMinimize(); };
    Application->OnRestore = [this] { AppRestore(); };
    // An error box takes the mouse: a drag open under it could never end.
    Application->OnErrorBox = [this] { CancelDrag(); };

    try {
        Infobank::LoadSettings();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }

    CheckLevel(Infobank::Level);
    CmSound->SetChecked(Infobank::SoundOn);
    SoundBtn->SetDown(Infobank::SoundOn);
    CmMusic->SetChecked(Infobank::MusicOn);
    MusicBtn->SetDown(Infobank::MusicOn);
    CmSourcePic->SetChecked(Infobank::ShowSourcePicture);
    SourcePicBtn->SetDown(Infobank::ShowSourcePicture);
    CmEdgeFirst->SetChecked(Infobank::DrawerEdgeFirst);
    CmDrawerByColour->SetChecked(Infobank::DrawerByColour);
    CmDrawerEdgesOnly->SetChecked(Infobank::DrawerEdgesOnly);
    for (int k = 0; k < CmDrawerSizes.size(); ++k)
        CmDrawerSizes[k]->SetChecked(
            (k < int(std::size(DrawerSizes)) ? DrawerSizes[k] : DrawerFitWidth) == Infobank::DrawerSize);
    CmGhostPicture->SetChecked(Infobank::GhostPicture);
    ApplyClickToLift();
    CmAskNewGame->SetChecked(Infobank::AskBeforeNewGame);
    // The drawer as wide as the player left it; the play area takes the rest.
    if (Infobank::DrawerWidth > 0)
        ClientSplitter->setSizes({ 800, Infobank::DrawerWidth });

    BackMusic->FileName = Infobank::MusicBackground;
    try {
        BackMusic->Open();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
}

void TMainForm::FormShow()
{
    try {
        SetPictureSource(TPictureSource::FromFile(StartPictureFile()));
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    // The player's own picture replaces the sample; if it cannot be used the
    // sample stays and nothing is said.
    if (!Infobank::BitmapFileName.isEmpty()) {
        InstallOwnPicture(Infobank::BitmapFileName, false);
    }
    // A tune that failed to open has had its box at creation; playing it
    // here would only say the same thing again in other words.
    if (CmMusic->Checked() && BackMusic->Mode() != mpNotReady) {
        Application->Guard([this] { BackMusic->Play(); });
        BackMusic->AutoRewind = true;
    }
    // After the main window has gone to the screen: a window manager stacks
    // a tool window above its owner only when the owner was there first.
    QTimer::singleShot(0, this, [this] { ShowGuideAtStart(); });
    SetBackground(MainPanel, QColor(0xF0, 0xDB, 0x17)); // 0x17DBF0
    // Last of all, the game left unfinished at the last closing.
    Application->Guard([this] { ResumeSavedGame(); });
}

// The guide is placed beside the board as the desktop shows it: until the
// window manager has put the main window where it stays (maximized, under
// its title bar) the board is not yet where the player will see it.
void TMainForm::ShowGuideAtStart()
{
    if (!CmSourcePic->Checked() || !FViewForm || FViewForm->isVisible() || FViewForm->Withdrawn())
        return;
    if (!FViewForm->Placed() && windowHandle() && !windowHandle()->isExposed()) {
        FGuideAwaitsExpose = true;
        return;
    }
    FViewForm->show();
}

void TMainForm::FormClose()
{
    // The game in progress goes to its file before anything else can fail;
    // a closing desktop session and a signal come this way too.
    Application->Guard([this] { CarryOut(FFlow.Close()); });
    if (CmBasic->Checked())
        Infobank::Level = 0;
    else if (CmMiddle->Checked())
        Infobank::Level = 1;
    else if (CmAdvance->Checked())
        Infobank::Level = 2;
    else if (CmUser->Checked())
        Infobank::Level = 3;
    else
        Infobank::Level = 0;
    Infobank::SoundOn = CmSound->Checked();
    Infobank::MusicOn = CmMusic->Checked();
    Infobank::ShowSourcePicture = CmSourcePic->Checked();
    // The guide as the player left it (its client area, which every window
    // system places alike; a panel's place in the main window); never
    // shown, it keeps what it had.
    if (FViewForm && FViewForm->Placed()) {
        const QRect guide = GuideStoredPlace();
        Infobank::GuideLeft = guide.left();
        Infobank::GuideTop = guide.top();
        Infobank::GuideWidth = guide.width();
        Infobank::GuideHeight = guide.height();
    }
    // A name entered earlier whose settings could not be written is on the
    // disk now, if ever: only then does its game go.
    const bool saved = Infobank::SaveSettings();
    Application->Guard([&] { CarryOut(FFlow.SettingsSaved(saved)); });
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (QWindow* handle = windowHandle()) {
        handle->installEventFilter(this);
        // Wayland tells the window nothing when its decoration's minimize
        // button takes it away (and would not say when it came back): the
        // request itself is all there is to go by, so that the clock stops
        // while nobody can see the game.
        if (PlatformHidesMinimize(QGuiApplication::platformName()) && !FWatchingState) {
            FWatchingState = true;
            connect(handle, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
                if (state != Qt::WindowMinimized)
                    return;
                FMinimizedUnseen = true;
                CancelDrag();
                Application->Guard([] { Application->DoMinimize(); });
            });
        }
    }
    if (FFlow.FirstShowing())
        FormShow();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    CancelDrag();
    if (!FFlow.Closed())
        Application->Guard([this] { FormClose(); });
    event->accept();
}

void TMainForm::KeepForQuit()
{
    // Begun, the close has written the game first of all, waiting for it.
    if (!FFlow.Closed()) {
        CancelDrag();
        Application->Guard([this] { FormClose(); });
    }
    if (FKeeper)
        FKeeper->Flush();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (PlayPaintBox && DrawerPaintBox && (watched == PlayPaintBox || watched == DrawerPaintBox)) {
        auto* surface = static_cast<TPaintBox*>(watched);
        const TDragSurface which = surface == PlayPaintBox ? TDragSurface::Play : TDragSurface::Drawer;
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Space is the pause's unless the keys have a piece in hand.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                Keys().SetSurface(which);
                if (Keys().TakesKey(key->key(), key->modifiers(), Drag(), DrawerLayout()))
                    event->accept();
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (SurfaceKey(surface, key->key(), key->modifiers())) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::FocusIn: {
            Keys().SetSurface(which);
            Keys().Follow(DrawerLayout());
            // Reached by Tab, the surface shows where the arrows start; a
            // click leaves Space to the pause.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                Keys().FocusFirst(DrawerLayout());
            Announce(surface, Keys().Describe(DrawerLayout()));
            surface->update();
            break;
        }
        case QEvent::FocusOut:
            surface->update();
            break;
        default: break;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Wheel && PlayScrollBox && DrawerScrollBox
        && (watched == PlayScrollBox->viewport() || watched == DrawerScrollBox->viewport())) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (LiftedPieceWheel(wheel->angleDelta().x(), wheel->angleDelta().y())) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && DrawerScrollBox && watched == DrawerScrollBox->viewport()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (DrawerScrollBoxWheel(wheel->angleDelta().x(), wheel->angleDelta().y(), wheel->modifiers())) {
            event->accept();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    // On the screen again: the guide may come back.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        UpdateCover();
        if (FGuideAwaitsExpose) {
            FGuideAwaitsExpose = false;
            QTimer::singleShot(0, this, [this] { ShowGuideAtStart(); });
        }
    }
    // Unmapped by the window manager (a workspace switch) without being
    // hidden: nothing of the window is on the screen and the pointer grab
    // that would bring the release is gone. Where a window also goes
    // unexposed while on the screen, only hiding and deactivation end it.
    if (event->type() == QEvent::Expose && watched == windowHandle()
        && PlatformUnexposedMeansHidden(QGuiApplication::platformName())) {
        const bool exposed = windowHandle()->isExposed();
        if (!exposed)
            CancelDrag();
        Application->Guard([&] { CarryOut(exposed ? FFlow.Exposed() : FFlow.Hidden()); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::hideEvent(QHideEvent* event)
{
    // Hidden by the window manager (a workspace switch) the window gets no
    // release any more: its drag ends here.
    CancelDrag();
    QMainWindow::hideEvent(event);
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // Escape puts a lifted piece back where it came from.
    if (event->key() == Qt::Key_Escape && FDrag && FDrag->Tracking()) {
        CancelDrag();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Another window taking the input takes the release with it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        CancelDrag();
    else if (event->type() == QEvent::ActivationChange)
        CarryOut(FFlow.Activated());
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The state the window is to come back in is the last one it had on
    // the screen: on the way to the minimized state, and on the way back,
    // the window manager may say it is neither maximized nor minimized
    // (openbox on a scaled screen does).
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (!isMinimized() && !(before & Qt::WindowMinimized))
        FStateBeforeMinimize = windowState() & ~Qt::WindowActive;
    // The flow knows whether this is news: each state is told as it is.
    if (isMinimized()) {
        CancelDrag();
        Application->Guard([] { Application->DoMinimize(); });
    } else if (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) {
        Application->Guard([] { Application->DoRestore(); });
    }
}

bool TMainForm::event(QEvent* event)
{
    if (event->type() == TMessageEvent::EventType()) {
        const auto* message = static_cast<TMessageEvent*>(event);
        if (message->Msg == WM_COMMAND)
            if (TMenuItem* item = MenuItemOf(int(message->WParam & 0xFFFF)))
                item->Click();
        return true;
    }
    return QMainWindow::event(event);
}

TMenuItem* TMainForm::MenuItemOf(int command) const
{
    for (TMenuItem* item : FAllItems)
        if (item->Command() == command)
            return item;
    return nullptr;
}

int TMainForm::CheckedLevel() const
{
    if (CmMiddle->Checked())
        return 1;
    if (CmAdvance->Checked())
        return 2;
    if (CmUser->Checked())
        return 3;
    return 0;
}

void TMainForm::CheckLevel(int level)
{
    switch (level) {
    case 1: SetLevelChecked(CmMiddle, MiddleBtn); break;
    case 2: SetLevelChecked(CmAdvance, AdvanceBtn); break;
    case 3: SetLevelChecked(CmUser, UserBtn); break;
    default: SetLevelChecked(CmBasic, BasicBtn); break;
    }
}

void TMainForm::SetLevelChecked(TMenuItem* item, TSpeedButton* button)
{
    item->SetChecked(true);
    button->SetDown(true);
}

QString TMainForm::StartPictureFile() const { return OwnFile(QStringLiteral("Sample.bmp")); }

TOwnPicture TMainForm::ReadPictureFile(const QString& fileName, QSize box) { return LoadOwnPicture(fileName, box); }

bool TMainForm::InstallOwnPicture(const QString& fileName, bool tell)
{
    // Read at the size of the board it is going to be cut on.
    const TBoardGeometry g = NextGeometry();
    TOwnPicture own = ReadUnderHourglass(*this, fileName, g.BoardBox());
    if (!own.Ok()) {
        if (tell)
            Application->ShowException(own.Error);
        return false;
    }
    const QSize picture = own.Picture.size();
    const QSize grid = LevelGridOf(CheckedLevel(), picture, Infobank::UserDefineH, Infobank::UserDefineV);
    if (tell ? !GridPlayableOrSay(picture, grid, fileName, g) : !GridPlayable(picture, grid, g))
        return false;
    FFlow.SetSource(TPictureSource::FromOwnFile(fileName));
    InstallBoxBitmap(std::move(own.Picture), g);
    return true;
}

void TMainForm::PostReset() { PostMessageA(this, WM_COMMAND, cmdReset, 0); }

// ---- Simple handlers -----------------------------------------------------

void TMainForm::CmMusicClick()
{
    CmMusic->SetChecked(!CmMusic->Checked());
    MusicBtn->SetDown(CmMusic->Checked());
    if (CmMusic->Checked())
        BackMusic->Play();
    else
        BackMusic->Stop();
}

void TMainForm::CmSoundClick()
{
    CmSound->SetChecked(!CmSound->Checked());
    SoundBtn->SetDown(CmSound->Checked());
}

void TMainForm::CmSourcePicClick()
{
    CmSourcePic->SetChecked(!CmSourcePic->Checked());
    SourcePicBtn->SetDown(CmSourcePic->Checked());
    if (!FViewForm)
        return;
    // Withdrawn for a pause, it comes back with the game if the switch
    // is on by then.
    if (FViewForm->Withdrawn())
        return;
    if (CmSourcePic->Checked())
        FViewForm->show();
    else
        FViewForm->hide();
}

void TMainForm::CmExitClick() { close(); }

void TMainForm::CmPauseClick()
{
    CancelDrag();
    CarryOut(FFlow.PauseKey());
}

void TMainForm::BackMusicNotify()
{
    if (BackMusic->Mode() == mpStopped && CmMusic->Checked())
        BackMusic->Play();
}

void TMainForm::CmBasicClick()
{
    if (!LevelPlayableOrSay(0))
        return;
    if (!AgreeToNewGame())
        return ShowCheckedLevel();
    SetLevelChecked(CmBasic, BasicBtn);
    PostReset();
}

void TMainForm::CmMiddleClick()
{
    if (!LevelPlayableOrSay(1))
        return;
    if (!AgreeToNewGame())
        return ShowCheckedLevel();
    SetLevelChecked(CmMiddle, MiddleBtn);
    PostReset();
}

void TMainForm::CmAdvanceClick()
{
    if (!LevelPlayableOrSay(2))
        return;
    if (!AgreeToNewGame())
        return ShowCheckedLevel();
    SetLevelChecked(CmAdvance, AdvanceBtn);
    PostReset();
}

void TMainForm::CmNewClick()
{
    // Asked before the chooser: a slip is told at once, and no picture is
    // chosen for a game the player then keeps.
    if (!AgreeToNewGame())
        return;
    CancelDrag();
    // The new picture replaces the board: a win on it is entered first.
    if (!WinEnteredFirst(false))
        return;
    const TKeyboardBack back(this);
    TSelSampDlg dialog(this);
    try {
        dialog.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e);
        return;
    }
    if (!dialog.FFileName.isEmpty()) {
        OpenPictureFile(dialog.FFileName);
        return;
    }
    if (dialog.FSampleID < 0)
        return;
    try {
        SetPictureSource(TPictureSource::FromResource(dialog.FSampleID));
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    // A new game starts also when the picture could not be loaded.
    CmResetClick();
}

bool TMainForm::OpenPictureFile(const QString& fileName)
{
    // A drop comes from the queue; no drag of ours may be in its way.
    CancelDrag();
    if (!WinEnteredFirst(false))
        return false;
    if (!InstallOwnPicture(fileName, true))
        return false;
    const QFileInfo file(fileName);
    Infobank::BitmapFileName = QDir::toNativeSeparators(file.absoluteFilePath());
    Infobank::BitmapPath = QDir::toNativeSeparators(file.absolutePath());
    CmResetClick();
    return true;
}

// A picture file dropped on the window is opened as if chosen in the
// sample chooser.
void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    // The source of the drag waits until the drop returns; an error box or a
    // long cut must not hold it, so the work runs from the queue.
    const QString fileName = urls.first().toLocalFile();
    QTimer::singleShot(0, this, [this, fileName] {
        Application->Guard([&] {
            if (AgreeToNewGame())
                OpenPictureFile(fileName);
        });
    });
}

void TMainForm::CmSetupClick()
{
    CancelDrag();
    const TKeyboardBack back(this);
    try {
        TSetupDialog dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        ReopenMusicIfChanged();
        // The new colours or textures show at once.
        PlayPaintBox->update();
        DrawerPaintBox->update();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
}
void TMainForm::CmEdgeFirstClick()
{
    CancelDrag();
    Infobank::DrawerEdgeFirst = !Infobank::DrawerEdgeFirst;
    CmEdgeFirst->SetChecked(Infobank::DrawerEdgeFirst);
    LayoutDrawer();
    DrawerPaintBox->update();
}

void TMainForm::CmDrawerByColourClick()
{
    CancelDrag();
    Infobank::DrawerByColour = !Infobank::DrawerByColour;
    CmDrawerByColour->SetChecked(Infobank::DrawerByColour);
    LayoutDrawer();
    DrawerPaintBox->update();
}

void TMainForm::CmDrawerEdgesOnlyClick()
{
    CancelDrag();
    Infobank::DrawerEdgesOnly = !Infobank::DrawerEdgesOnly;
    CmDrawerEdgesOnly->SetChecked(Infobank::DrawerEdgesOnly);
    LayoutDrawer();
    DrawerPaintBox->update();
}

void TMainForm::CmGhostPictureClick()
{
    Infobank::GhostPicture = !Infobank::GhostPicture;
    CmGhostPicture->SetChecked(Infobank::GhostPicture);
    PlayPaintBox->update();
}

void TMainForm::SetDrawerSize(int size)
{
    CancelDrag();
    Infobank::DrawerSize = DrawerSizeChoice(size);
    for (int k = 0; k < CmDrawerSizes.size(); ++k)
        CmDrawerSizes[k]->SetChecked(
            (k < int(std::size(DrawerSizes)) ? DrawerSizes[k] : DrawerFitWidth) == Infobank::DrawerSize);
    LayoutDrawer();
    DrawerPaintBox->update();
}

void TMainForm::CmClickToLiftClick()
{
    CancelDrag();
    Infobank::ClickToLift = !Infobank::ClickToLift;
    ApplyClickToLift();
}

void TMainForm::CmAskNewGameClick()
{
    Infobank::AskBeforeNewGame = !Infobank::AskBeforeNewGame;
    CmAskNewGame->SetChecked(Infobank::AskBeforeNewGame);
}

void TMainForm::CmAboutClick()
{
    CancelDrag();
    const TKeyboardBack back(this);
    try {
        TAboutBox box(this);
        box.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
}

void TMainForm::UpdateCover()
{
    // The guide goes with the board while the pause covers it (a minimized
    // window takes its tool windows with it where the window system says
    // so), and comes back once the window is on the screen again.
    if (FViewForm) {
        if (FFlow.Cover() == TFlowCover::Full)
            FViewForm->Withdraw();
        else if (windowHandle() && windowHandle()->isExposed())
            FViewForm->Return(CmSourcePic->Checked());
    }
    if (FFlow.Cover() == TFlowCover::None && !FPauseCover)
        return;
    if (!FPauseCover) {
        FPauseCover = new TPauseCover(centralWidget(), ClientSplitter, PlayScrollBox);
        FPauseCover->OnClick = [this] { Application->Guard([this] { CarryOut(FFlow.Press(false)); }); };
    }
    FPauseCover->ShowAs(FFlow.Cover());
}

void TMainForm::AppMinimize() { CarryOut(FFlow.Minimized()); }

void TMainForm::AppRestore() { CarryOut(FFlow.Restored()); }

// ---- Board ---------------------------------------------------------------

int TMainForm::PopupBlock(int index) { return Board.PopupBlock(index); }

void TMainForm::FreePieces()
{
    // No index into the old pieces may outlive them.
    CancelDrag();
    CarryOut(FFlow.GameGone());
    Board.FreePieces();
    // The old pieces' drawings go with them, before a new cut takes as much
    // again: at 1,600 pieces on a large screen they weigh as much as the
    // pieces.
    FRaisedCache.Clear();
}

// ---- Sound effects ---------------------------------------------------------

void TMainForm::PlayEffect(const QString& soundFile)
{
    if (CmSound->Checked())
        sndPlaySoundA(soundFile, SND_ASYNC);
}

void TMainForm::PlayEffectSync(const QString& soundFile)
{
    if (CmSound->Checked())
        sndPlaySoundA(soundFile, SND_SYNC);
}
