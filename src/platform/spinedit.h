#pragma once
// A numeric field with up and down arrows that always yields a whole number
// within its bounds: a typed value outside them is brought to the nearest
// bound, text that is not a number reads as the minimum.

#include <QSpinBox>

class TCSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TCSpinEdit(QWidget* parent = nullptr);
    int MinValue() const { return minimum(); }
    int MaxValue() const { return maximum(); }
    void SetMinValue(int value) { setMinimum(value); }
    void SetMaxValue(int value) { setMaximum(value); }
    // The value as the field's text gives it now.
    int Value() const;
    void SetValue(int value) { setValue(value); }

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;
};
