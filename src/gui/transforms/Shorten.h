#pragma once
// CShorten: the "Extract Sub-File(s)" dialog: where the windows come from (typed, the visible screen,
// the first two vertical cursors, the events of a channel as separate files or as one gap-free
// file), the typed start and length, the event channel, "Append label" and "Contiguous data".
#include "transforms/ShortenSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class CEventChanEdit;
class QCheckBox;
class QLabel;
class QRadioButton;

class CShorten : public CTransformDlg {
    Q_OBJECT
public:
    explicit CShorten(QWidget* parent = nullptr);

    // A timing radio was chosen.
    void OnTimingChanged(int source);

    CShortenSettings m_Settings;
    CEditEnter* m_pStart = nullptr;
    CEditEnter* m_pLength = nullptr;
    QRadioButton* m_pTiming[5] = {};
    QCheckBox* m_pAppendLabel = nullptr;
    QCheckBox* m_pContiguous = nullptr;
    CEventChanEdit* m_pChannel = nullptr;
    QLabel* m_pCount = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;

private:
    void UpdateEnabling();
};
