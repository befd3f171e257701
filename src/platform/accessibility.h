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
class QComboBox;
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

// A small window of its own (a tool window), read as a window named by its
// caption rather than as an unnamed filler.
void MarkAsWindow(QWidget* window);

// A drop-down list read by the name of what it chooses ("拼圖大小"), with
// the choice in force as its value. (Qt on Linux would read the choice as its
// name.)
void NameChoiceBox(QComboBox* box, const QString& name);

// Rows of labels that a widget lays out as a table (a high-score table), read
// as one: each row a name and its time, the column headers the labels above
// them, each row described ("第 1 名"), and in every row the first cell the
// header of the others, so that a time is read with its name.
void SetAccessibleTable(QWidget* table, const QList<QWidget*>& columnHeaders, const QStringList& rowNames,
    const QList<QList<QLabel*>>& cells);

// A colour said in words, for a swatch: "深藍色", "淺灰色", "白色".
QString ColourName(QRgb rgb);
