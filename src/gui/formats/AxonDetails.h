#pragma once
// CAxonDetails ("File Information"): the details of an ABF file, with the file format version and
// whether the recording is episodic or gap free; its further box shows the acquisition text.
#include "formats/FileDetails.h"

struct cAxonDetails;

class CAxonDetails : public CFileDetails {
    Q_OBJECT
public:
    explicit CAxonDetails(const cAxonDetails& details, QWidget* parent = nullptr);

    float m_FileVersion = 0.0f;
    QString m_FileType;
    QString m_AcquisitionText;

    CEditEnter* VersionEdit() const { return m_pVersion; }
    CEditEnter* TypeEdit() const { return m_pType; }
    QPlainTextEdit* AcquisitionEdit() const { return m_pAcquisition; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pVersion = nullptr;
    CEditEnter* m_pType = nullptr;
    QPlainTextEdit* m_pAcquisition = nullptr;
};
