#pragma once
// CValueSpinBox: a spin box for a trace value or a time that keeps every digit of its value. It
// shows the shortest text that reads back as the same number (in single precision for the float
// fields of the documents' records, so that a value shown and accepted unchanged stays exactly the
// same) and never rounds to a fixed number of decimals. Text is in the C locale, as in the other
// numeric edits; the arrows step by 1.
#include <QDoubleSpinBox>

class CValueSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit CValueSpinBox(QWidget* parent = nullptr, bool singlePrecision = true);

protected:
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;

private:
    bool m_bSingle;
};
