#pragma once
// CColourMap ("Colour Map"): shows the 256-colour gradient that colours a power or wavelet surface,
// with the values its bottom and top colours stand for, and opens the ramp editor on it.
// The caller owns the table (256 colours, entry 0 drawn at the bottom; with reversed set the table
// runs from the top colour down) and reads the two values and the table after IDOK.
#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class CEditEnter;
class QLabel;
class QPushButton;

class CColourMap : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CColourMap(QWidget* parent = nullptr);

    void SetLimitsReadOnly(int readOnly) { m_ValuesReadOnly = readOnly; }
    // Logical height (of 510 units, y upwards) of the zero line, or -1 when none is drawn: with a
    // bottom value other than 0 and f = -bottom / (top - bottom) strictly between 0 and 1, the lower
    // edge of band n = round(256 f).
    static int ZeroLineHeight(float bottom, float top);
    // Entry i of the editor's ramp is table[reversed ? 255 - i : i].
    static int TableIndex(int entry, bool reversed) { return reversed ? 255 - entry : entry; }

    // Opens the ramp editor on the table (the "Edit" button).
    void OnEdit();

    int m_Reversed = 0;
    COLORREF* m_pTable = nullptr;
    QString m_Label;
    float m_Bottom = 0.0f;
    float m_Top = 0.0f;
    int m_ShowValues = 1;
    QString m_TextUnderTop;
    QString m_TextOverBottom;
    int m_ValuesReadOnly = 0;

    CEditEnter* m_pBottomEdit;
    CEditEnter* m_pTopEdit;
    QLabel* m_pLabel;
    QLabel* m_pUnderTop;
    QLabel* m_pOverBottom;
    QWidget* m_pGradient;
    QPushButton* m_pOkButton;
    QPushButton* m_pEditButton;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
