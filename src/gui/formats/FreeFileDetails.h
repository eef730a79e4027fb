#pragma once
// CFreeFileDetails ("File Information"): a reader's information as one text, with the box "Do not
// show this again on loading files." and Cancel while the file is opening.
#include "formats/FileDetails.h"

struct cFreeFileDetails;

class CFreeFileDetails : public CFileDetails {
    Q_OBJECT
public:
    explicit CFreeFileDetails(const cFreeFileDetails& details, QWidget* parent = nullptr);

    QString m_Text;

    QPlainTextEdit* TextEdit() const { return m_pText; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    static constexpr int kMinTextWidth = 440, kMaxTextWidth = 1000;
    void FitTextWidth();
    QPlainTextEdit* m_pText = nullptr;
};
