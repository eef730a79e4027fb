#pragma once
// CTemplateErrorHist ("Template Error Histogram"): how often each match error occurred over the
// window positions of the last fixed or adaptive template run (bin k: errors from k to k + 1 per
// cent), with a red cursor the user drags to choose the allowed error; Close returns it in
// m_fCursorError. The graph shows the bins its x range covers (at most 500 hold counts; beyond them,
// up to a first x maximum past 500, the bins are empty).
#include "kit/ExTooltipDialog.h"

class CHistWithCursors;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CTemplateErrorHist : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CTemplateErrorHist(QWidget* parent = nullptr);
    ~CTemplateErrorHist() override;

    const int* m_pCounts = nullptr;
    int m_nCounts = 0;
    float m_fCursorError = 0.0f;

    // The counts handed to the graph for its x range; the number of counts fed.
    int FeedCounts();
    int FedBins() const { return m_nFed; }
    std::string ListText() const;
    CHistWithCursors* Graph() const { return m_pGraph; }

    QCheckBox* m_pAutoY = nullptr;
    QCheckBox* m_pGrid = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pList = nullptr;
    QLineEdit* m_pCursorEdit = nullptr;
    QLineEdit* m_pMouseEdit = nullptr;
    QPushButton* m_pClose = nullptr;

protected:
    bool OnInitDialog() override;

private:
    CHistWithCursors* m_pGraph = nullptr;
    int m_nFed = 0;
};
