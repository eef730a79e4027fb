#pragma once
// CRecMicDetails ("Microphone Recording"): the details of a sound-card recording, shown when one is
// opened and on File > Info: a WAV file's details, the time the recording started, and a Comment
// button that shows the recording's comment without letting it be changed.
#include <QString>

#include "acquisition/AcqDoc.h"
#include "formats/WavDetails.h"

class CRecMicDetails : public CWavDetails {
    Q_OBJECT
public:
    explicit CRecMicDetails(const cRecMicDetails& details, QWidget* parent = nullptr);

    QString m_strTimeStamp;

    CEditEnter* TimeStampEdit() const { return m_pTimeStamp; }
    QPushButton* CommentButton() const { return m_pCommentButton; }
    // The Comment button: the comment in the file-comment dialog, read-only.
    void OnBnClickedComment();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pTimeStamp = nullptr;
    QPushButton* m_pCommentButton = nullptr;
};
