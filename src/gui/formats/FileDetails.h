#pragma once
// CFileDetails ("File Information"): what a reader found in the file it opens, shown during the open
// and by File > Info. The numbers are for information only; what the caller takes back is whether
// Cancel closed the dialog (Cancel is offered only while a file is opening) and the state of "Do not
// show this again on loading files.". Readers with more to show derive from it, lay the controls
// out under their own template and add their own.
#include <QString>
#include <utility>
#include <vector>

#include "formats/OkCancel.h"
#include "kit/ExTooltipDialog.h"
#include "formats/ReaderDialogs.h"

class CEditEnter;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CFileDetails : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CFileDetails(const cFileDetails& details, QWidget* parent = nullptr);

    // The record shown. After the dialog, m_Cancelled tells whether Cancel closed it and
    // m_NoShowAgain holds the box, whichever button closed it.
    cFileDetails m_Details;

    CEditEnter* TracesEdit() const { return m_pTraces; }
    CEditEnter* SamplesEdit() const { return m_pSamples; }
    CEditEnter* IntervalEdit() const { return m_pInterval; }
    CEditEnter* DurationEdit() const { return m_pDuration; }
    QPlainTextEdit* CommentEdit() const { return m_pComment; }
    QLabel* PathText() const { return m_pPath; }
    QCheckBox* NoShowAgainCheck() const { return m_pNoShowAgain; }
    QPushButton* OkButton() const { return m_pOK; }
    QPushButton* CancelButton() const { return m_pCancel; }

public slots:
    void reject() override;   // Cancel: the dialog closes as cancelled

protected:
    using SRow = std::pair<QString, QWidget*>;   // a label and its control

    // A reader's own template (its caption): the derived dialog calls LayOut itself.
    CFileDetails(const cFileDetails& details, const QString& templ, QWidget* parent);
    // Rows of labelled controls, then the controls given in below, the comment (unless hidden), the
    // path, the box and the buttons. Controls left out are hidden.
    void LayOut(const std::vector<SRow>& rows, const std::vector<QWidget*>& below = {}, bool withComment = true,
                bool withPath = true);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CEditEnter* m_pTraces = nullptr;
    CEditEnter* m_pSamples = nullptr;
    CEditEnter* m_pInterval = nullptr;
    CEditEnter* m_pDuration = nullptr;
    QPlainTextEdit* m_pComment = nullptr;
    QLabel* m_pPath = nullptr;
    QCheckBox* m_pNoShowAgain = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;

private:
    void MakeControls(const QString& templ);

    SOkCancel m_Buttons{};
};
