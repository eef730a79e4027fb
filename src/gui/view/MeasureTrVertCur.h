#pragma once
// CMeasureTrVertCur ("Measure Traces at Vertical Cursors"): every shown trace of the view at every
// vertical cursor, each value optionally the mean (and s.d.) of n samples either side, as a
// tab-separated table to read, copy or save.
#include "kit/FixMinSizeDlg.h"

class CSkelmora;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class CMeasureTrVertCur : public CFixMinSizeDlg {
    Q_OBJECT
public:
    CMeasureTrVertCur(CSkelmora& view, QWidget* parent = nullptr);

    // Rebuilds the table from the view's cursors and the half-width; the tab stops widen to the
    // widest cell.
    void BuildText();
    QString Text() const;

    QSpinBox* HalfWidthBox() const { return m_pHalfWidth; }
    QLabel* CountLabel() const { return m_pLabel; }
    QPlainTextEdit* TextEdit() const { return m_pText; }
    QPushButton* CopyButton() const { return m_pCopy; }
    int TabStop() const { return m_TabStop; }   // dialog units (a quarter of the average character)

    int m_HalfWidth = 0;

private:
    void SetTabStop(int dialogUnits);
    void OnSave();

    CSkelmora& m_View;
    QSpinBox* m_pHalfWidth = nullptr;
    QLabel* m_pLabel = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QPushButton* m_pCopy = nullptr;
    int m_TabStop = 48;
};
