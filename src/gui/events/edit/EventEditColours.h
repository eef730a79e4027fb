#pragma once
// CEventEditColours ("Edit Events Based on Colours"): the distinct event colours of one channel; the
// events of the selected colour are deleted, kept alone, copied to another channel or recoloured,
// or the channel is partitioned into one channel per colour. Every button acts on the document at
// once; OK only closes.
#include <vector>

#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class CEventEditColours : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventEditColours(CDataDoc* doc, QWidget* parent = nullptr);

    void Refresh();
    void OnSelectColour();
    void OnPartition();
    void OnDelete();
    void OnCrop();
    void OnCopyTo();
    void OnChangeColour();
    // "New ": adds colour to the change-to list and selects it.
    void AddChangeToColour(COLORREF colour);

    const std::vector<COLORREF>& GetColours() const { return m_Colours; }
    int GetSelectedIndex() const;

    CEventChanEdit* m_pChanEdit = nullptr;
    CEventChanEdit* m_pDestEdit = nullptr;
    CEditEnter* m_pEventCount = nullptr;
    CEditEnter* m_pColourCount = nullptr;
    CEditEnter* m_pSelectedCount = nullptr;
    QListWidget* m_pColourList = nullptr;
    QLabel* m_pSwatch = nullptr;
    QComboBox* m_pChangeTo = nullptr;
    QPushButton* m_pPartition = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pCrop = nullptr;
    QPushButton* m_pCopyTo = nullptr;
    QPushButton* m_pChange = nullptr;
    QPushButton* m_pNew = nullptr;
    QPushButton* m_pOkButton = nullptr;

protected:
    bool OnInitDialog() override;

private:
    void PaintSwatch();
    CDataDoc* m_pDoc;
    std::vector<COLORREF> m_Colours;
};

// Writes each colour's events of chan into a separate empty channel, after the user confirmed the
// plan in the partition dialog (over parent), and logs it in the document's history.
void PartitionEventsByColour(CDataDoc& doc, int chan, QWidget* parent);
