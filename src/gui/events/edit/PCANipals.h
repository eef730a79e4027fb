#pragma once
// CPCANipals: the settings of the principal-component analysis of a channel's event waveforms (the
// channel, its trace, the convergence tolerance, standardising, copying the weights as text and how
// many components to copy). OK checks them against the document. InstallPCANipalsRequests makes it
// answer the analysis request that a PC weight of a channel without weights raises, and puts the
// copied weights on the clipboard.
#include "kit/ExTooltipDialog.h"
#include "events/edit/EventPCA.h"

class CDataDoc;
class CEditEnter;
class QCheckBox;
class QPushButton;

class CPCANipals : public CExTooltipDialog {
    Q_OBJECT
public:
    CPCANipals(const CDataDoc& doc, cPCANipalsSettings& settings, QWidget* parent = nullptr);

    CEditEnter* m_pTraceEdit = nullptr;
    CEditEnter* m_pToleranceEdit = nullptr;
    CEditEnter* m_pComponentsEdit = nullptr;
    QCheckBox* m_pStandardiseCheck = nullptr;
    QCheckBox* m_pCopyCheck = nullptr;
    QPushButton* m_pOkButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;

private:
    const CDataDoc& m_Doc;
    cPCANipalsSettings& m_Settings;
};

// Answers the requests of EventPCA.h with the dialog and the clipboard for the program's lifetime.
void InstallPCANipalsRequests();
