#pragma once
// CEDFInfo ("European Data Format Information"): the details of an EDF or EDF+ file: its header
// texts, record count and length, the total and active signal counts and one list row per trace,
// with "View Annotations" for the annotation listing (opened at once while the file is loading).
#include "formats/FileDetails.h"
#include "formats/ReaderQuestions.h"

class QTreeWidget;

class CEDFInfo : public CFileDetails {
    Q_OBJECT
public:
    explicit CEDFInfo(const cEDFDetails& details, QWidget* parent = nullptr);

    QString m_FileType;
    QString m_Patient;
    QString m_Recording;
    QString m_Date;
    QString m_Time;
    QString m_TotalSignals;
    int m_NumRecords = 0;
    double m_RecordDuration = 0.0;   // s

    QTreeWidget* ChannelList() const { return m_pList; }
    QPushButton* ViewAnnotationsButton() const { return m_pViewAnnotations; }
    CEditEnter* Edit(int i) const { return m_pEdits[i]; }   // file type, patient ... record duration

public slots:
    // Shows the annotation listing in its own window.
    void OnViewAnnotations();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    std::vector<cEDFChannelRow> m_Channels;
    std::string m_Annotations;
    bool m_ShowAnnotationsAtStart = false;

    CEditEnter* m_pEdits[8] = {};
    QTreeWidget* m_pList = nullptr;
    QPushButton* m_pViewAnnotations = nullptr;
};
