#include "platform/accessibility.h"

#include "platform/gauge.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace {

const char StayDownProperty[] = "quiltraStayDown";
const char ReadingCaptionProperty[] = "quiltraReadingCaption";

// ---- Buttons that stay down ------------------------------------------------

// Qt reads a checkable tool button as a check box; ours are tool-bar toggles
// and swatches of which one is down.
class TStayDownAccessible : public QAccessibleWidget {
public:
    explicit TStayDownAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(object()); }

    bool InRadioGroup() const
    {
        return Button()->isCheckable() && Button()->group() && Button()->group()->exclusive();
    }

    QAccessible::Role role() const override
    {
        return InRadioGroup() ? QAccessible::RadioButton : QAccessible::Button;
    }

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

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && Button()->accessibleName().isEmpty() && !Button()->text().isEmpty())
            s = QString(Button()->text()).remove(QLatin1Char('&'));
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (Button()->isEnabled())
            names << (Button()->isCheckable() && !InRadioGroup() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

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
    QVariant maximumValue() const override { return std::max(Gauge()->MinValue(), Gauge()->MaxValue()); }
    QVariant minimumValue() const override { return std::min(Gauge()->MinValue(), Gauge()->MaxValue()); }
    QVariant minimumStepSize() const override { return 1; }
};

// ---- A label that shows a reading ------------------------------------------

class TReadingAccessible : public QAccessibleWidget {
public:
    explicit TReadingAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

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
    TChoicesSource(QObject* owner, std::function<TAccessibleChoices()> choices)
        : QObject(owner), Choices(std::move(choices))
    {
    }
    std::function<TAccessibleChoices()> Choices;
};

TChoicesSource* ChoicesSourceOf(const QObject* widget)
{
    for (QObject* child : widget->children())
        if (auto* source = dynamic_cast<TChoicesSource*>(child))
            return source;
    return nullptr;
}

class TSurfaceAccessible;

class TChoiceAccessible : public QAccessibleInterface {
public:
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

    ~TSurfaceAccessible() override
    {
        for (QAccessible::Id id : FChildren)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    QWidget* Surface() const { return widget(); }

    TAccessibleChoices Choices() const
    {
        const TChoicesSource* source = ChoicesSourceOf(object());
        return source && source->Choices ? source->Choices() : TAccessibleChoices();
    }

    QAccessible::Role role() const override
    {
        return ChoicesSourceOf(object()) ? QAccessible::List : QAccessible::Canvas;
    }

    int childCount() const override { return int(Choices().Names.size()); }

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

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (size_t i = 0; i < FChildren.size(); ++i)
            if (FChildren[i] && QAccessible::accessibleInterface(FChildren[i]) == child)
                return int(i);
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const TAccessibleChoices choices = Choices();
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < choices.Places.size() && i < choices.Names.size(); ++i)
            if (choices.Places[i].contains(local))
                return child(i);
        return nullptr;
    }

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

QRect TChoiceAccessible::rect() const
{
    const TAccessibleChoices choices = FParent->Choices();
    if (FIndex >= choices.Places.size())
        return QRect();
    const QRect place = choices.Places[FIndex];
    return QRect(FParent->Surface()->mapToGlobal(place.topLeft()), place.size());
}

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

// ---- The factory -----------------------------------------------------------

QAccessibleInterface* GameInterface(const QString& className, QObject* object)
{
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
    return nullptr;
}

// Qt keeps the first interface made for a widget, and a widget being built
// may have been looked at before it was marked as ours (a label tells of its
// text as it gets it). Such an interface is dropped, so that the next look
// gets ours.
void DropForeignInterface(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface || dynamic_cast<TStayDownAccessible*>(iface) || dynamic_cast<TGaugeAccessible*>(iface)
        || dynamic_cast<TReadingAccessible*>(iface) || dynamic_cast<TSurfaceAccessible*>(iface))
        return;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void MakeAccessibleAsOurs(QWidget* widget)
{
    InstallAccessibleInterfaces();
    DropForeignInterface(widget);
}

void InstallAccessibleInterfaces()
{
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
    delete ChoicesSourceOf(widget);
    new TChoicesSource(widget, std::move(choices));
    MakeAccessibleAsOurs(widget);
}

void NotifyChoicesChanged(QWidget* widget)
{
    if (!QAccessible::isActive())
        return;
    const TChoicesSource* source = ChoicesSourceOf(widget);
    if (!source || !source->Choices)
        return;
    const TAccessibleChoices choices = source->Choices();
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
    static const THue hues[] = { { 15, "紅" }, { 45, "橙" }, { 70, "黃" }, { 160, "綠" }, { 195, "青" },
        { 255, "藍" }, { 320, "紫" }, { 345, "粉紅" }, { 361, "紅" } };
    QString name;
    for (const THue& h : hues)
        if (hue < h.Below) {
            name = QString::fromUtf8(h.Name);
            break;
        }
    const QString shade = light < 0.3 ? QStringLiteral("深") : light > 0.75 ? QStringLiteral("淺") : QString();
    return shade + name + QStringLiteral("色");
}
