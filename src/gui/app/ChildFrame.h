#pragma once
// CChildFrame: the MDI child window of every document window; it holds one view of one document.
// Closing the last window of a modified document asks the document first (SaveModified).
#include <QMdiSubWindow>
#include <memory>

class CDocTemplate;
class CDocument;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // view: the template's view, or null for a plain frame.
    CChildFrame(std::shared_ptr<CDocument> doc, CDocTemplate* tmpl, QWidget* view, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CDocument* GetDocument() const { return m_pDoc.get(); }
    CDocTemplate* GetTemplate() const { return m_pTemplate; }
    QWidget* GetView() const { return widget(); }
    // The title from the document's, "*" before it while the document is modified, and ":n" after it
    // while the document has several windows (n numbers them from 1; 0 for a document's only window).
    void UpdateTitle();
    void SetWindowNumber(int n);
    int GetWindowNumber() const { return m_WindowNumber; }
    // Closes without asking the document (its own close has been decided).
    void CloseQuietly();

signals:
    // The frame has closed; the document may have no window left.
    void FrameClosed(CChildFrame* frame, CDocument* doc);
    // The title has been set again (the main window's shows the active one's).
    void TitleChanged(CChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::shared_ptr<CDocument> m_pDoc;   // keeps the document alive while its window exists
    CDocTemplate* m_pTemplate;
    bool m_bQuiet = false;
    int m_WindowNumber = 0;
};
