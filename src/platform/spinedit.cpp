/*
 * Typed text is read leniently: a comma counts as a decimal point, a fraction is cut toward zero,
 * and the result is clamped to the bounds, while unreadable text gives the minimum. With keyboard
 * tracking off, the value is taken only when editing finishes.
 */
#include "platform/spinedit.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

TCSpinEdit::TCSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { setValue(Value()); });
}

int TCSpinEdit::valueFromText(const QString& text) const
{
    bool ok = false;
    const double number = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return minimum();
    // With bounds 0..10, "12,9" reads as 12.9, truncates to 12 and clamps to 10.
    return int(std::clamp<double>(std::trunc(number), minimum(), maximum()));
}

int TCSpinEdit::Value() const { return valueFromText(cleanText()); }

QValidator::State TCSpinEdit::validate(QString& input, int&) const
{
    // Digits, signs and the decimal separator may be typed; anything they
    // spell is brought within the bounds when the field is left.
    static const QRegularExpression allowed(QStringLiteral("^[+-]?[0-9]*([.,][0-9]*)?$"));
    if (!allowed.match(input.trimmed()).hasMatch())
        return QValidator::Invalid;
    bool ok = false;
    const int n = input.trimmed().toInt(&ok);
    // Fractions such as "2.5" fail toInt and stay Intermediate, so fixup rewrites them when the
    // field is left.
    return ok && n >= minimum() && n <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void TCSpinEdit::fixup(QString& input) const { input = QString::number(valueFromText(input)); }
