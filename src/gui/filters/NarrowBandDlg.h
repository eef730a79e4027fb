#pragma once
// CNarrowBandDlg: the "Narrow-Band Filter" dialog: band pass or band stop (notch) at one centre
// frequency.
#include "filters/NarrowBandSettings.h"
#include "transforms/TransformTraceDlg.h"

class CEditEnter;
class QRadioButton;

class CNarrowBandDlg : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CNarrowBandDlg(QWidget* parent = nullptr);

    void OnChanged();

    CNarrowBandSettings m_Settings;
    QRadioButton* m_pBandPass = nullptr;
    QRadioButton* m_pBandStop = nullptr;
    CEditEnter* m_pCentre = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
