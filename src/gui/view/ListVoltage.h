#pragma once
// CListVoltage ("Trace Data Values"): lists the sample values of chosen traces over a run of samples
// (a count of 10 or more from a start time); each List shows the text in a report window and the
// dialog stays open for further lists.
#include <QDialog>

class CSkelmora;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CListVoltage : public QDialog {
    Q_OBJECT
public:
    CListVoltage(CSkelmora& view, QWidget* parent = nullptr);

    int m_Count = 10;
    float m_StartTime = 0.0f;
    QString m_TraceList = QStringLiteral("1");

    int DoModal();
    // The List button: the text of the chosen traces, or empty after the trace list's message.
    std::string ListText();

    QSpinBox* CountEdit() const { return m_pCount; }
    QDoubleSpinBox* StartEdit() const { return m_pStart; }
    QLineEdit* TraceListEdit() const { return m_pTraces; }
    QPushButton* ListButton() const { return m_pList; }

private:
    CSkelmora& m_View;
    QSpinBox* m_pCount = nullptr;
    QDoubleSpinBox* m_pStart = nullptr;
    QLineEdit* m_pTraces = nullptr;
    QPushButton* m_pList = nullptr;
};
