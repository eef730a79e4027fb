#pragma once
// CEventAlign ("Align Events"): shifts events so that the parent trace's peak (or trough) inside each
// lies where it lies in the master event.
#include "events/edit/EventBaseDlg.h"

class CEditEnter;
class CEventAlignSettings;
class QRadioButton;

class CEventAlign : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventAlign(QWidget* parent = nullptr);
    CEventAlignSettings& Settings() const;

    QRadioButton* m_pAlign[2] = {};
    CEditEnter* m_pMasterEdit = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Refuses a master event beyond the source channel's events.
    void accept() override;
};
