#pragma once
// The preferences: the mask set and the board size for the next cut, the background music, the
// play area's and the drawer's colour or texture, the six effect files. The
// settings are saved on opening. Only Default changes the store while the
// dialog is open, and Cancel takes back exactly those changes: whatever else
// happened meanwhile (a high score entered over the dialog) stays.

#include "store/infobank.h"

#include <QDialog>
#include <QSpinBox>
#include <QImage>
#include <functional>
#include <optional>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QButtonGroup;
class QComboBox;
class TPaintBox;

class TSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSetupDialog(QWidget* owner = nullptr);

    QLabel* Label7 = nullptr;
    QLabel* Label1 = nullptr;  // "音樂:"
    QLabel* Label8 = nullptr;  // "色彩:"
    QLabel* Label10 = nullptr; // "存放區色彩:"
    QLabel* SoundLabel[6] = {};
    QScrollArea* MaskScrollBox = nullptr;
    // The board the next cut is made on, one of TBoardSize.
    QLabel* BoardSizeLabel = nullptr;
    QComboBox* BoardSizeBox = nullptr;
    TPaintBox* MaskViewPaint = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* BackMusicEdit = nullptr;
    QPushButton* BackMusicBtn = nullptr;
    QToolButton* BackBtn[7] = {};
    QToolButton* DrawerBtn[7] = {};
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* PressEdit = nullptr;
    QLineEdit* ReleaseEdit = nullptr;
    QLineEdit* FixedEdit = nullptr;
    QLineEdit* ErrorEdit = nullptr;
    QLineEdit* RotateEdit = nullptr;
    QLineEdit* WinEdit = nullptr;
    QToolButton* PlayBtn[6] = {};   // PressPlayBtn .. WinPlayBtn
    QPushButton* ChangeBtn[6] = {}; // PressBtn .. WinBtn
    // How strong the faint picture under the pieces shows, in percent.
    QLabel* GhostLabel = nullptr;
    QSpinBox* GhostStrengthBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* DefaultBtn = nullptr;

    // The working values.
    int FMaskModal = 0;
    int FBackgroundColor = 0;
    int FDrawerColor = 0;
    // The tile the keyboard is on in the mask view.
    int FMaskCursor = 0;

    // The platform's file and colour dialogs; tests put their own answers in.
    // OpenFile gives the chosen file, or empty when cancelled; suffix is
    // added to a name typed without one.
    std::function<QString(const QString& filter, const QString& start, const QString& suffix)> OpenFile;
    std::function<std::optional<int>(int color)> ChooseColor;

    void FormCreate();
    void MaskViewPaintPaint(QPainter& canvas, const QRect& clip);
    void MaskViewPaintMouseUp(Qt::MouseButton button, int x, int y);
    // Arrows, Home and End move the keyboard's tile; Space and Enter choose
    // it, as a click on it would (Enter on the chosen set confirms the
    // dialog instead).
    void MaskViewPaintKey(int key);
    void PlayBtnClick(int row);
    void ChangeBtnClick(int row);
    void BackMusicBtnClick();
    void BackBtn0Click();
    void DrawerBtn0Click();
    void OKBtnClick();
    void CancelBtnClick();
    void DefaultBtnClick();

    // The button face of a colour swatch: the colour with a transparent
    // one-pixel margin.
    static QImage SwatchFace(int color, QSize size);

    // Closing by the window's close box or Esc undoes like Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillControls();
    // Every name a screen reader gives the controls, set in this one place;
    // it runs again whenever a swatch changes its colour.
    void NameControls();
    QLineEdit* Edit(int row) const;
    int DownIndex(QToolButton* const (&group)[7]) const;
    // Tab stops at the button of a swatch row that is down.
    void UpdateTabStop(QToolButton* const (&group)[7]);
    Infobank::TSettingsChanges FDefaults;
    QButtonGroup* FBackGroup = nullptr;
    QButtonGroup* FDrawerGroup = nullptr;
};
