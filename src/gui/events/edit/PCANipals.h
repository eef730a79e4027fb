#pragma once
// CPCANipals: the settings of the principal-component analysis of a channel's event waveforms (the
// event channel, shown with its parent trace and event count, the convergence tolerance, autoscaling,
// and copying a chosen number of component weights to the clipboard). OK checks them against the
// document. InstallPCANipalsRequests makes it answer the analysis request that a PC weight of a
// channel without weights raises, and puts the copied weights on the clipboard.
#include "events/edit/EventPCA.h"
#include "kit/DlgForm.h"
#include "kit/ExTooltipDialog.h"

class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class QCheckBox;
class QLabel;
class QPushButton;

class CPCANipals : public CExTooltipDialog {
    Q_OBJECT
public:
    CPCANipals(const CDataDoc& doc, cPCANipalsSettings& settings, QWidget* parent = nullptr);

    CEventChanEdit* m_pChanEdit = nullptr;
    CEditEnter* m_pTraceEdit = nullptr;   // the channel's parent trace, counted from 1 (0: none)
    CEditEnter* m_pCountEdit = nullptr;
    CEditEnter* m_pToleranceEdit = nullptr;
    QCheckBox* m_pAutoscaleCheck = nullptr;
    QCheckBox* m_pCopyCheck = nullptr;
    CEditEnter* m_pComponentsEdit = nullptr;
    QLabel* m_pGapsNote = nullptr;
    QPushButton* m_pOkButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;

private:
    // Shows the chosen channel's parent trace, event count and the gaps note.
    void OnEventChanChanged();
    // The number of components is used only for the copy.
    void OnBnClickedCopyWts();

    const CDataDoc& m_Doc;
    cPCANipalsSettings& m_Settings;
    CFormExchange m_Form;
};

// Answers the requests of EventPCA.h with the dialog and the clipboard for the program's lifetime.
void InstallPCANipalsRequests();
