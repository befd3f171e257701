#pragma once
// What the game's windows tell a screen reader. Names and descriptions are in
// the language of the captions. Our own controls get interfaces of their own
// where Qt's would mislead or say nothing: a tool button that stays down
// reads as a toggle (or, in a group where one is down, a radio button) and
// not as a check box, the gauge gives its count as a value, a painted row of
// choices shows each choice, and a label that shows a reading (the clock)
// says what it reads.

#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

// Registers the interfaces of our own controls with Qt. Every such control
// calls it when made, so it holds before anything asks; calling it again
// does nothing.
void InstallAccessibleInterfaces();
// For the end of such a control's constructor: an interface Qt made for it
// while it was being built, before it was ours, is forgotten.
void MakeAccessibleAsOurs(QWidget* widget);

// The name that tells a control apart, and what more there is to say of it.
void SetAccessibleText(QWidget* widget, const QString& name, const QString& description = QString());

// A button that stays down when clicked: a toggle with its state, or one of
// a radio group when its button group is exclusive. Plain buttons need
// nothing. To be called before the button is first shown.
void MarkStayDownButton(QAbstractButton* button);

// A label that shows a changing reading: it is read as the caption followed
// by what it shows ("遊戲時間 00:01:05").
void SetReadingCaption(QLabel* label, const QString& caption);

// A row of choices that a widget paints itself (the mask sets of the
// preferences), seen as a list with one item for each choice.
struct TAccessibleChoices {
    QStringList Names;
    QList<QRect> Places; // in the widget's coordinates, one for each name
    int Chosen = -1;     // the choice in force, selected
    int Current = -1;    // where the keyboard is, focused while the widget has focus
};
void SetAccessibleChoices(QWidget* widget, std::function<TAccessibleChoices()> choices);
// After the keyboard moved along the row or another choice was made: a
// screen reader follows.
void NotifyChoicesChanged(QWidget* widget);

// A colour said in words, for a swatch: "深藍色", "淺灰色", "白色".
QString ColourName(QRgb rgb);
