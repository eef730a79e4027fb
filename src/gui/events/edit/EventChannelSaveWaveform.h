#pragma once
// CEventChannelSaveWaveform ("Save Event Waveform"): the channel, the times before and after each
// event, the layout, which events and where the text goes.
#include <array>

#include "events/edit/EventWaveformExport.h"
#include "kit/ExTooltipDialog.h"

class CEditEnter;
class CEventChanEdit;
class QCheckBox;
class QPushButton;
class QRadioButton;

class CEventChannelSaveWaveform : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventChannelSaveWaveform(QWidget* parent = nullptr);
    // The settings, the channel included, after OK.
    cEventWaveformSettings m_Settings;

    CEditEnter* m_pPreEdit = nullptr;
    CEditEnter* m_pPostEdit = nullptr;
    QCheckBox* m_pSpreadsheet = nullptr;
    std::array<QRadioButton*, 3> m_pSelection{};
    std::array<QRadioButton*, 2> m_pDestination{};
    CEventChanEdit* m_pChanEdit = nullptr;
    CEditEnter* m_pCountEdit = nullptr;    // the channel's event count, read-only
    CEditEnter* m_pParentEdit = nullptr;   // the channel's parent trace, read-only
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
