#pragma once
// The needle gauge: a half dial whose needle points from MinValue (left) to
// MaxValue (right) by Progress, drawn on its background colour.

#include <QColor>
#include <QWidget>

class TCGauge : public QWidget {
    Q_OBJECT
public:
    enum TGaugeKind { gkNeedle };

    explicit TCGauge(QWidget* parent = nullptr);

    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    int Progress() const { return FProgress; }
    // Progress is kept within the range; a range given backwards is taken
    // the right way round only when drawn.
    void SetMinValue(int value);
    void SetMaxValue(int value);
    void SetProgress(int value);
    void AddProgress(int delta) { SetProgress(FProgress + delta); }

    QColor BackColor() const { return FBackColor; }
    void SetBackColor(const QColor& color);
    TGaugeKind Kind() const { return gkNeedle; }

    // Fraction of the range reached, 0..1.
    double Fraction() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ValueChanged();

    int FMinValue = 0;
    int FMaxValue = 100;
    int FProgress = 0;
    QColor FBackColor = Qt::yellow;
    double FPaintedFraction = -1.0;
    bool FValueNoticePending = false;
};
