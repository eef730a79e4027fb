#pragma once
// CMultiChanInfo ("File Information" of a Neuroshare recording): the common details with the load log,
// the creation date and the creating application, a note when traces were pre-scaled, whether the
// data are triggered, and "Check for gaps on exit dialog", which the reader acts on after it closes.
#include "formats/FileDetails.h"
#include "formats/MultiChanDoc.h"

class CMultiChanInfo : public CFileDetails {
    Q_OBJECT
public:
    explicit CMultiChanInfo(const cMultiChanInfo& details, QWidget* parent = nullptr);

    // The record with the box's state after the dialog.
    cMultiChanInfo m_Info;

    QCheckBox* CheckGapsBox() const { return m_pCheckGaps; }
    QPlainTextEdit* LoadLogEdit() const { return m_pLoadLog; }
    CEditEnter* CreationEdit() const { return m_pCreation; }
    CEditEnter* ApplicationEdit() const { return m_pApplication; }
    QLabel* PreScaleText() const { return m_pPreScale; }
    QLabel* TriggerText() const { return m_pTrigger; }

public slots:
    void accept() override;
    void reject() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QCheckBox* m_pCheckGaps = nullptr;
    QPlainTextEdit* m_pLoadLog = nullptr;
    CEditEnter* m_pCreation = nullptr;
    CEditEnter* m_pApplication = nullptr;
    QLabel* m_pPreScale = nullptr;
    QLabel* m_pTrigger = nullptr;
};
