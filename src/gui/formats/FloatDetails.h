#pragma once
// CFloatDetails ("File Information" with the file version): the details of a native data file,
// shown while it opens and by File > Info. The native document reaches it through its details hook,
// which CQtReaderDialogs installs (ShowFloatDetails).
#include "formats/FileDetails.h"
#include "doc/FloatDoc.h"

class CFloatDetails : public CFileDetails {
    Q_OBJECT
public:
    explicit CFloatDetails(const cFloatDetails& details, QWidget* parent = nullptr);

    int m_Version = 0;

    CEditEnter* VersionEdit() const { return m_pVersion; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pVersion = nullptr;
};

// Runs CFloatDetails over parent for the native document: returns true when it closed with Cancel
// and copies its box back into details.m_QuietOpen.
bool ShowFloatDetails(cFloatDetails& details, QWidget* parent);
