#pragma once
// CCEDinfo ("CED Signal File Information"): the details of a CFS file, with its counts of data
// sections, file variables and data-section variables and the file's creation date and time.
#include "formats/FileDetails.h"

struct cCEDinfo;

class CCEDinfo : public CFileDetails {
    Q_OBJECT
public:
    explicit CCEDinfo(const cCEDinfo& details, QWidget* parent = nullptr);

    int m_NumSections = 0;
    int m_NumDSVars = 0;
    int m_NumFileVars = 0;
    QString m_CreationText;

    CEditEnter* SectionsEdit() const { return m_pSections; }
    CEditEnter* DSVarsEdit() const { return m_pDSVars; }
    CEditEnter* FileVarsEdit() const { return m_pFileVars; }
    CEditEnter* CreationEdit() const { return m_pCreation; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pSections = nullptr;
    CEditEnter* m_pDSVars = nullptr;
    CEditEnter* m_pFileVars = nullptr;
    CEditEnter* m_pCreation = nullptr;
};
