#pragma once
// CSONDetails ("File Information"): the details of a Spike2 file: traces, duration, the comment, the
// file's creation time and each trace's own sample interval, sixteen to a page.
#include "formats/FileDetails.h"
#include "formats/PageSelector.h"

struct cSONDetails;

class CSONDetails : public CFileDetails {
    Q_OBJECT
public:
    explicit CSONDetails(const cSONDetails& details, QWidget* parent = nullptr);

    std::vector<float> m_TraceIntervals;   // ms, one per trace
    QString m_RecordingTime;
    int m_Page = 0;

    CPageSelector* PageSelector() const { return m_pPages; }
    QLabel* RowLabel(int row) const { return m_pRowLabels[row]; }
    CEditEnter* RowEdit(int row) const { return m_pRowEdits[row]; }
    CEditEnter* RecordingTimeEdit() const { return m_pRecordingTime; }

public slots:
    void OnPageChanged(int page);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CPageSelector* m_pPages = nullptr;
    QLabel* m_pRowLabels[CPageSelector::kRowsPerPage] = {};
    CEditEnter* m_pRowEdits[CPageSelector::kRowsPerPage] = {};
    CEditEnter* m_pRecordingTime = nullptr;
};
