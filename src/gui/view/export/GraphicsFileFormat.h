#pragma once
// CGraphicsFileFormat ("Hi-Def Graphics Format"): the target width (inches and millimetres, kept
// as a pair), the target resolution and the format (EPS or SVG) of the vector exports of the
// trace view and the scope view. Every use starts from the defaults.
#include "kit/ExTooltipDialog.h"
#include "view/VectorExport.h"

class CEditEnter;
class QComboBox;
class QRadioButton;

class CGraphicsFileFormat : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CGraphicsFileFormat(QWidget* parent = nullptr);

    CGraphicsFileFormatSettings m_Settings;

    CEditEnter* InchEdit() const { return m_pInches; }
    CEditEnter* MmEdit() const { return m_pMm; }
    QComboBox* ResolutionList() const { return m_pResolution; }
    QRadioButton* FormatButton(int i) const { return m_pFormat[i]; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnInchesLeft();
    void OnMmLeft();

    CEditEnter* m_pInches = nullptr;
    CEditEnter* m_pMm = nullptr;
    QComboBox* m_pResolution = nullptr;
    QRadioButton* m_pFormat[2] = {};
};
