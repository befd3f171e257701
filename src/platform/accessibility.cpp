/*
 * Gives Qt's accessibility layer custom interfaces for the game's widgets and names colours for a
 * screen reader. The public setters mark a widget in one of two ways: with a dynamic property, or
 * with a hidden child QObject that holds choice or table data. Then MakeAccessibleAsOurs installs
 * the factory and drops any interface Qt built before the mark. GameInterface checks the marks in
 * a fixed order on every query, and the interfaces read their data afresh from the widget on each
 * call. Child interfaces for painted choices are created lazily, registered with Qt, and deleted
 * by their parent.
 */
#include "platform/accessibility.h"

#include "platform/gauge.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace {

// Dynamic property names: each setter below writes one, and GameInterface reads them to pick an
// interface.
const char StayDownProperty[] = "quiltraStayDown";
const char ReadingCaptionProperty[] = "quiltraReadingCaption";
const char ChoiceBoxProperty[] = "quiltraChoiceBox";
const char WindowProperty[] = "quiltraWindow";

// ---- Buttons that stay down ------------------------------------------------

// Qt reads a checkable tool button as a check box; ours are tool-bar toggles
// and swatches of which one is down.
class TStayDownAccessible : public QAccessibleWidget {
public:
    explicit TStayDownAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(object()); }

    // A checkable button in an exclusive QButtonGroup, one of a set of which only one can be down.
    bool InRadioGroup() const
    {
        return Button()->isCheckable() && Button()->group() && Button()->group()->exclusive();
    }

    QAccessible::Role role() const override
    {
        return InRadioGroup() ? QAccessible::RadioButton : QAccessible::Button;
    }

    // Checkable buttons report their checked state. A toggle outside a group is also reported
    // pressed while checked, and any button held down is reported pressed.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (Button()->isCheckable()) {
            s.checkable = true;
            s.checked = Button()->isChecked();
            // A toggle that is down reads as pressed, as a desktop's toggle
            // buttons do.
            if (!InRadioGroup() && Button()->isChecked())
                s.pressed = true;
        }
        if (Button()->isDown())
            s.pressed = true;
        return s;
    }

    // Without an accessible name, the name is the button's text with every '&' removed. For
    // example, "開啟(&O)" reads as "開啟(O)".
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && Button()->accessibleName().isEmpty() && !Button()->text().isEmpty())
            s = QString(Button()->text()).remove(QLatin1Char('&'));
        return s;
    }

    // A disabled button offers only the base actions. A toggle outside a group offers toggle, and
    // the rest, radio buttons included, offer press.
    QStringList actionNames() const override
    {
        QStringList names;
        if (Button()->isEnabled())
            names << (Button()->isCheckable() && !InRadioGroup() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    // Both actions click the button, which changes its checked state itself. A disabled button
    // ignores them, and they never reach the base class.
    void doAction(const QString& action) override
    {
        if (action == pressAction() || action == toggleAction()) {
            if (Button()->isEnabled())
                Button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// ---- The gauge -------------------------------------------------------------

class TGaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // The value interface is exposed through interface_cast below.
    explicit TGaugeAccessible(TCGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    TCGauge* Gauge() const { return static_cast<TCGauge*>(object()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        // Reads as "progress / maximum", for example "3 / 10". The maximum is the larger of the
        // gauge's two bounds.
        if (t == QAccessible::Value)
            return QStringLiteral("%1 / %2").arg(Gauge()->Progress()).arg(maximumValue().toInt());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    QVariant currentValue() const override { return Gauge()->Progress(); }
    void setCurrentValue(const QVariant&) override {} // the game moves the needle, not the player
    // Taking the larger and the smaller bound keeps minimum ≤ maximum even when the bounds are
    // given the other way round.
    QVariant maximumValue() const override { return std::max(Gauge()->MinValue(), Gauge()->MaxValue()); }
    QVariant minimumValue() const override { return std::min(Gauge()->MinValue(), Gauge()->MaxValue()); }
    QVariant minimumStepSize() const override { return 1; }
};

// ---- A label that shows a reading ------------------------------------------

class TReadingAccessible : public QAccessibleWidget {
public:
    explicit TReadingAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // The name is the caption, a space, then the label's current text. Caption "時間" with text "12"
    // reads "時間 12".
    QString text(QAccessible::Text t) const override
    {
        auto* label = static_cast<QLabel*>(object());
        if (t == QAccessible::Name)
            return label->property(ReadingCaptionProperty).toString() + QLatin1Char(' ') + label->text();
        return QAccessibleWidget::text(t);
    }
};

// ---- A painted row of choices ----------------------------------------------

// Kept as a child of the widget, so that the widget's interface finds it
// however late it is asked.
class TChoicesSource : public QObject {
public:
    // Owned by the widget as its QObject child, so it is deleted with the widget. Choices is
    // called on every query, so the answers follow what is currently painted.
    TChoicesSource(QObject* owner, std::function<TAccessibleChoices()> choices)
        : QObject(owner), Choices(std::move(choices))
    {
    }
    std::function<TAccessibleChoices()> Choices;
};

// Returns the first such child. SetAccessibleChoices deletes the old source before adding a new
// one, so there is at most one.
TChoicesSource* ChoicesSourceOf(const QObject* widget)
{
    for (QObject* child : widget->children())
        if (auto* source = dynamic_cast<TChoicesSource*>(child))
            return source;
    return nullptr;
}

class TSurfaceAccessible;

// One choice by index, with no QObject of its own. Every answer comes from the parent's current
// Choices, so it stays in step as the list changes.
class TChoiceAccessible : public QAccessibleInterface {
public:
    // The parent registers each child and deletes it in its own destructor, so FParent outlives
    // the child.
    TChoiceAccessible(TSurfaceAccessible* parent, int index) : FParent(parent), FIndex(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    TSurfaceAccessible* FParent;
    int FIndex;
};

// A surface the game paints itself: the play area and the drawer are
// canvases; one that shows a row of choices is a list of them.
class TSurfaceAccessible : public QAccessibleWidget {
public:
    explicit TSurfaceAccessible(QWidget* surface) : QAccessibleWidget(surface, QAccessible::Canvas) {}

    // Only ids that were actually created are non-zero, and those are deleted so no child keeps a
    // dangling parent pointer.
    ~TSurfaceAccessible() override
    {
        for (QAccessible::Id id : FChildren)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    QWidget* Surface() const { return widget(); }

    // Empty when the widget has no source, or when its function is empty.
    TAccessibleChoices Choices() const
    {
        const TChoicesSource* source = ChoicesSourceOf(object());
        return source && source->Choices ? source->Choices() : TAccessibleChoices();
    }

    QAccessible::Role role() const override
    {
        // A surface with a source is a list even while it has no choices.
        return ChoicesSourceOf(object()) ? QAccessible::List : QAccessible::Canvas;
    }

    // Counts Names only; Places may be shorter, which rect and childAt allow for.
    int childCount() const override { return int(Choices().Names.size()); }

    // Children are made on first request and their ids cached, with 0 meaning none yet, so an
    // index always returns the same interface. For example, asking for index 2 first grows
    // FChildren to three zeros and registers one interface.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (FChildren.size() <= size_t(index))
            FChildren.resize(size_t(index) + 1, 0);
        QAccessible::Id& id = FChildren[size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new TChoiceAccessible(const_cast<TSurfaceAccessible*>(this), index));
        return QAccessible::accessibleInterface(id);
    }

    // Only children already handed out can be found here; others give -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (size_t i = 0; i < FChildren.size(); ++i)
            if (FChildren[i] && QAccessible::accessibleInterface(FChildren[i]) == child)
                return int(i);
        return -1;
    }

    // Screen coordinates are mapped into the surface, and the first place containing the point
    // wins. Only indices with both a place and a name count.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const TAccessibleChoices choices = Choices();
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < choices.Places.size() && i < choices.Names.size(); ++i)
            if (choices.Places[i].contains(local))
                return child(i);
        return nullptr;
    }

    // The current choice has focus only while the surface itself has keyboard focus; Current below
    // 0 means no choice has it.
    QAccessibleInterface* focusChild() const override
    {
        if (!widget()->hasFocus())
            return nullptr;
        const int current = Choices().Current;
        return current >= 0 ? child(current) : nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> FChildren;
};

// Turns false once the list shrinks to this index or below.
bool TChoiceAccessible::isValid() const { return FParent->isValid() && FIndex < FParent->childCount(); }

QWindow* TChoiceAccessible::window() const { return FParent->window(); }

QAccessibleInterface* TChoiceAccessible::parent() const { return FParent; }

QString TChoiceAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return QString();
    const QStringList names = FParent->Choices().Names;
    return FIndex < names.size() ? names[FIndex] : QString();
}

// Places are in surface coordinates; the corner is moved to screen coordinates and the size is
// kept. A choice without a place gets an empty rect.
QRect TChoiceAccessible::rect() const
{
    const TAccessibleChoices choices = FParent->Choices();
    if (FIndex >= choices.Places.size())
        return QRect();
    const QRect place = choices.Places[FIndex];
    return QRect(FParent->Surface()->mapToGlobal(place.topLeft()), place.size());
}

// Chosen and Current are separate, so the choice that is picked and the choice that is highlighted
// can differ.
QAccessible::State TChoiceAccessible::state() const
{
    const TAccessibleChoices choices = FParent->Choices();
    QAccessible::State s;
    s.selectable = true;
    s.selected = FIndex == choices.Chosen;
    s.focusable = true;
    s.focused = FParent->Surface()->hasFocus() && FIndex == choices.Current;
    if (!FParent->Surface()->isVisible())
        s.invisible = true;
    return s;
}

// ---- A window of its own ---------------------------------------------------

class TWindowAccessible : public QAccessibleWidget {
public:
    explicit TWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// ---- A named drop-down list ------------------------------------------------

class TChoiceBoxAccessible : public QAccessibleWidget {
public:
    explicit TChoiceBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* Box() const { return static_cast<QComboBox*>(object()); }

    // The name comes only from the box's accessible name, and the value is the text currently
    // shown.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return Box()->accessibleName();
        if (t == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The list it drops down, as Qt's own drop-down list has it.
    int childCount() const override { return Box()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && Box()->view() ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return Box()->view() && child && child->object() == Box()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Expanded follows whether the drop-down view is visible right now.
        s.expanded = Box()->view() && Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    QStringList actionNames() const override { return { showMenuAction(), pressAction() }; }
    // Both actions toggle the drop-down, hiding it if shown and showing it otherwise. Other
    // actions are ignored and not passed to the base class.
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (Box()->view() && Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }
};

// ---- Rows of labels read as a table ----------------------------------------

class TTableSource : public QObject {
public:
    // Headers and cells are held as QPointers, so a widget deleted later reads as null rather than
    // dangling.
    TTableSource(QObject* owner, const QList<QWidget*>& headers, const QStringList& rowNames,
        const QList<QList<QLabel*>>& cells)
        : QObject(owner), RowNames(rowNames)
    {
        for (QWidget* h : headers)
            Headers.append(h);
        for (const QList<QLabel*>& row : cells) {
            QList<QPointer<QLabel>> kept;
            for (QLabel* cell : row)
                kept.append(cell);
            Cells.append(kept);
        }
    }
    QList<QPointer<QWidget>> Headers;
    QStringList RowNames;
    QList<QList<QPointer<QLabel>>> Cells;

    // The column count is taken from the first row alone, and 0 when there are no rows.
    int Columns() const { return Cells.isEmpty() ? 0 : int(Cells.first().size()); }
    QLabel* Cell(int row, int column) const
    {
        if (row < 0 || row >= Cells.size() || column < 0 || column >= Cells[row].size())
            return nullptr;
        return Cells[row][column];
    }
    // A linear scan of every cell; row and column are written only on a match.
    bool Find(const QObject* label, int* row, int* column) const
    {
        for (int r = 0; r < Cells.size(); ++r)
            for (int c = 0; c < Cells[r].size(); ++c)
                if (Cells[r][c] == label) {
                    *row = r;
                    *column = c;
                    return true;
                }
        return false;
    }
};

// Safe for null, since TableOfCell passes each ancestor in turn.
TTableSource* TableSourceOf(const QObject* widget)
{
    if (!widget)
        return nullptr;
    for (QObject* child : widget->children())
        if (auto* source = dynamic_cast<TTableSource*>(child))
            return source;
    return nullptr;
}

// The table a label is a cell of.
QWidget* TableOfCell(const QObject* label)
{
    int row = 0, column = 0;
    for (QObject* up = label ? label->parent() : nullptr; up; up = up->parent())
        if (const TTableSource* source = TableSourceOf(up); source && source->Find(label, &row, &column))
            return static_cast<QWidget*>(up);
    return nullptr;
}

class TTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TTableAccessible(QWidget* table) : QAccessibleWidget(table, QAccessible::Table) {}

    TTableSource* Source() const { return TableSourceOf(object()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The cells, row by row; the rest of the box (medals) is decoration.
    int childCount() const override { return rowCount() * columnCount(); }
    // Cells are numbered row by row. With 3 columns, index 7 is row 2, column 1. A row shorter
    // than the first gives null for its missing cells.
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        return columns > 0 && index >= 0 ? cellAt(index / columns, index % columns) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        int row = 0, column = 0;
        const TTableSource* source = Source();
        // The inverse of child: row × columns + column.
        if (!source || !child || !source->Find(child->object(), &row, &column))
            return -1;
        return row * columnCount() + column;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const TTableSource* source = Source();
        QLabel* cell = source ? source->Cell(row, column) : nullptr;
        return cell ? QAccessible::queryAccessibleInterface(cell) : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    // The header widget's own accessible name serves as the column's description.
    QString columnDescription(int column) const override
    {
        const TTableSource* source = Source();
        if (!source || column < 0 || column >= source->Headers.size() || !source->Headers[column])
            return QString();
        QAccessibleInterface* header = QAccessible::queryAccessibleInterface(source->Headers[column]);
        return header ? header->text(QAccessible::Name) : QString();
    }
    // Row names come by position from the list given to SetAccessibleTable.
    QString rowDescription(int row) const override
    {
        const TTableSource* source = Source();
        return source && row >= 0 && row < source->RowNames.size() ? source->RowNames[row] : QString();
    }
    // The table has no selection, so every selection query below is empty or false.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Source() ? Source()->Columns() : 0; }
    int rowCount() const override { return Source() ? int(Source()->Cells.size()) : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}
};

class TCellAccessible : public QAccessibleWidget, public QAccessibleTableCellInterface {
public:
    explicit TCellAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Cell) {}

    QLabel* Label() const { return static_cast<QLabel*>(object()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Without an accessible name, a cell reads its label's text.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && Label()->accessibleName().isEmpty())
            return Label()->text();
        return QAccessibleWidget::text(t);
    }

    // The parent is the table, not the label's parent widget, so the cell is found under the
    // table.
    QAccessibleInterface* parent() const override { return table(); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    bool isSelected() const override { return false; }
    // The header in the cell's own column, if it exists and still lives.
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        const TTableSource* source = TableSourceOf(TableOfCell(object()));
        int row = 0, column = 0;
        if (!source || !source->Find(object(), &row, &column) || column >= source->Headers.size()
            || !source->Headers[column])
            return {};
        return { QAccessible::queryAccessibleInterface(source->Headers[column]) };
    }
    // The first cell of a row heads the others: a time is read with its name.
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        const TTableSource* source = TableSourceOf(TableOfCell(object()));
        int row = 0, column = 0;
        if (!source || !source->Find(object(), &row, &column) || column == 0)
            return {};
        QLabel* first = source->Cell(row, 0);
        return first ? QList<QAccessibleInterface*> { QAccessible::queryAccessibleInterface(first) }
                     : QList<QAccessibleInterface*>();
    }
    int columnIndex() const override { return Index().second; }
    // Both indices are -1 when the label is no longer in its table.
    int rowIndex() const override { return Index().first; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override
    {
        QWidget* t = TableOfCell(object());
        return t ? QAccessible::queryAccessibleInterface(t) : nullptr;
    }

private:
    std::pair<int, int> Index() const
    {
        int row = -1, column = -1;
        if (const TTableSource* source = TableSourceOf(TableOfCell(object())))
            source->Find(object(), &row, &column);
        return { row, column };
    }
};

// ---- The factory -----------------------------------------------------------

QAccessibleInterface* GameInterface(const QString& className, QObject* object)
{
    // The order matters: class names are checked first, then the property marks, then the table
    // data. A widget that matches several gets the first match, and nullptr leaves the widget to
    // Qt's own interfaces.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("TCGauge"))
        return new TGaugeAccessible(static_cast<TCGauge*>(object));
    if (className == QLatin1String("TPaintBox"))
        return new TSurfaceAccessible(static_cast<QWidget*>(object));
    if (object->property(StayDownProperty).toBool())
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new TStayDownAccessible(button);
    if (object->property(ReadingCaptionProperty).isValid())
        if (auto* label = qobject_cast<QLabel*>(object))
            return new TReadingAccessible(label);
    if (object->property(WindowProperty).toBool())
        return new TWindowAccessible(static_cast<QWidget*>(object));
    if (object->property(ChoiceBoxProperty).toBool())
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new TChoiceBoxAccessible(box);
    if (TableSourceOf(object))
        return new TTableAccessible(static_cast<QWidget*>(object));
    // A label is a cell only when some ancestor's table lists it.
    if (auto* label = qobject_cast<QLabel*>(object); label && TableOfCell(label))
        return new TCellAccessible(label);
    return nullptr;
}

// Qt keeps the first interface made for a widget, and a widget being built
// may have been looked at before it was marked as ours (a label tells of its
// text as it gets it). Such an interface is dropped, so that the next look
// gets ours.
void DropForeignInterface(QObject* object)
{
    // When no interface exists yet, this query builds one through the factory. Because the mark is
    // already set, that one is ours and stays.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface || dynamic_cast<TStayDownAccessible*>(iface) || dynamic_cast<TGaugeAccessible*>(iface)
        || dynamic_cast<TReadingAccessible*>(iface) || dynamic_cast<TSurfaceAccessible*>(iface)
        || dynamic_cast<TChoiceBoxAccessible*>(iface) || dynamic_cast<TWindowAccessible*>(iface) || dynamic_cast<TTableAccessible*>(iface)
        || dynamic_cast<TCellAccessible*>(iface))
        return;
    // Deleting by id lets the next query build a new interface through the factory.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void MakeAccessibleAsOurs(QWidget* widget)
{
    // The factory must be in place before the drop, so the next query finds it.
    InstallAccessibleInterfaces();
    DropForeignInterface(widget);
}

void InstallAccessibleInterfaces()
{
    // The local static runs the installation once per process, whatever the number of callers.
    static const bool installed = [] {
        QAccessible::installFactory(GameInterface);
        return true;
    }();
    (void)installed;
}

void SetAccessibleText(QWidget* widget, const QString& name, const QString& description)
{
    // Qt tells a screen reader of every setting, changed or not.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

void MarkStayDownButton(QAbstractButton* button)
{
    // The mark is set before the drop, because the factory reads it.
    button->setProperty(StayDownProperty, true);
    MakeAccessibleAsOurs(button);
}

void SetReadingCaption(QLabel* label, const QString& caption)
{
    label->setProperty(ReadingCaptionProperty, caption);
    MakeAccessibleAsOurs(label);
}

void SetAccessibleChoices(QWidget* widget, std::function<TAccessibleChoices()> choices)
{
    // The old source is deleted first, so a widget never holds two sources and the new one is
    // always the one found.
    delete ChoicesSourceOf(widget);
    new TChoicesSource(widget, std::move(choices));
    MakeAccessibleAsOurs(widget);
}

void MarkAsWindow(QWidget* window)
{
    window->setProperty(WindowProperty, true);
    MakeAccessibleAsOurs(window);
}

void NameChoiceBox(QComboBox* box, const QString& name)
{
    box->setProperty(ChoiceBoxProperty, true);
    SetAccessibleText(box, name);
    MakeAccessibleAsOurs(box);
}

void SetAccessibleTable(QWidget* table, const QList<QWidget*>& columnHeaders, const QStringList& rowNames,
    const QList<QList<QLabel*>>& cells)
{
    delete TableSourceOf(table);
    new TTableSource(table, columnHeaders, rowNames, cells);
    MakeAccessibleAsOurs(table);
    // Each cell is made ours too, since a label may already have had a plain label interface.
    for (const QList<QLabel*>& row : cells)
        for (QLabel* cell : row)
            MakeAccessibleAsOurs(cell);
}

void NotifyChoicesChanged(QWidget* widget)
{
    // Nothing is sent when no assistive tool is listening, which spares the call to Choices.
    if (!QAccessible::isActive())
        return;
    const TChoicesSource* source = ChoicesSourceOf(widget);
    if (!source || !source->Choices)
        return;
    const TAccessibleChoices choices = source->Choices();
    // The child index matches the index used by TSurfaceAccessible::child. Out-of-range values
    // send nothing.
    if (choices.Chosen >= 0 && choices.Chosen < choices.Names.size()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent selection(widget, changed);
        selection.setChild(choices.Chosen);
        QAccessible::updateAccessibility(&selection);
    }
    if (widget->hasFocus() && choices.Current >= 0 && choices.Current < choices.Names.size()) {
        QAccessibleEvent focus(widget, QAccessible::Focus);
        focus.setChild(choices.Current);
        QAccessible::updateAccessibility(&focus);
    }
}

// Names a colour from its HSL lightness, saturation and hue. For example, pure red has lightness
// 0.5, saturation 1 and hue 0, so it gives "紅" with no shade, "紅色". rgb(128,128,0) has hue 60 and
// lightness about 0.25, so it reads "橄欖色".
QString ColourName(QRgb rgb)
{
    const QColor colour = QColor::fromRgb(rgb);
    const double light = colour.lightnessF();
    const double saturation = colour.hslSaturationF();
    const int hue = colour.hslHue();
    // Nearly black or white reads as such whatever tint is left in it.
    if (light < 0.08)
        return QStringLiteral("黑色");
    if (light > 0.95)
        return QStringLiteral("白色");
    // hslHue is -1 for a colour with no hue, which then reads as a grey.
    if (hue < 0 || saturation < 0.15) {
        if (light < 0.4)
            return QStringLiteral("深灰色");
        if (light < 0.7)
            return QStringLiteral("灰色");
        return QStringLiteral("淺灰色");
    }
    // Dark orange is brown and dark yellow olive, not a deeper orange.
    if (hue >= 15 && hue < 45 && light < 0.4)
        return QStringLiteral("棕色");
    if (hue >= 45 && hue < 70 && light < 0.3)
        return QStringLiteral("橄欖色");
    struct THue {
        int Below;
        const char* Name;
    };
    // Each entry names the hues below its bound that no earlier entry caught; the final 361
    // gathers 345 to 359 back into red.
    static const THue hues[] = { { 15, "紅" }, { 45, "橙" }, { 70, "黃" }, { 160, "綠" }, { 195, "青" },
        { 255, "藍" }, { 320, "紫" }, { 345, "粉紅" }, { 361, "紅" } };
    QString name;
    for (const THue& h : hues)
        if (hue < h.Below) {
            name = QString::fromUtf8(h.Name);
            break;
        }
    // Dark below 0.3 lightness, light above 0.75, and no prefix in between.
    const QString shade = light < 0.3 ? QStringLiteral("深") : light > 0.75 ? QStringLiteral("淺") : QString();
    return shade + name + QStringLiteral("色");
}
