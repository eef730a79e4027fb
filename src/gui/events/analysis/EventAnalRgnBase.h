#pragma once
// CEventAnalRgnBase: the base of the event-analysis windows: the channel choice with the analysis
// region (whole file, visible screen, user times or the events of a gate channel) whose events the
// analysis collects (RetrieveData).
#include "events/edit/EventBaseNonModalDlg.h"

class CEditEnter;
class CEventAnalRgnSettings;
class QGroupBox;
class QRadioButton;

class CEventAnalRgnBase : public CEventBaseNonModalDlg {
    Q_OBJECT
public:
    CEventAnalRgnBase(std::unique_ptr<CEventAnalRgnSettings> settings, EAnalysisWnd kind, QWidget* parent = nullptr);
    CEventAnalRgnSettings& RegionSettings() const;
    // Recollects the region's events (arg 0: asked for by the user).
    virtual void RetrieveData(int arg);

    QRadioButton* m_pRegion[4] = {};
    CEditEnter* m_pUserStartEdit = nullptr;
    CEditEnter* m_pUserEndEdit = nullptr;
    CEditEnter* m_pGateEdit = nullptr;

protected:
    // The region block (radios and times), for the derived dialog's layout.
    QGroupBox* CreateRegionBox();
    void DoDataExchange(CDataExchange* pDX) override;
};
