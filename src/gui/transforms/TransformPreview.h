#pragma once
// CTransformPreview: the "Single-Trace Transform Preview": a modeless window beside a single-trace
// transform dialog that shows a stretch of one trace of the active view's document raw (black) and
// as the dialog's current settings transform it (red), each on its own axis ("Data", "Trnsf") or
// superimposed on one ("Dat+Trn"). Its toolbar changes the displayed stretch (each change reloads
// both sweeps) and the selected axis's range (Ctrl: every axis). Only the displayed points are read
// and transformed, in memory; episode boundaries and gaps are ignored.
#include <valarray>
#include <vector>

#include "commands/CommandIds.h"
#include "kit/ResizableDlg.h"

class CChartWnd;
class CDataDoc;
class CPreviewHost;
class ITraceView;
class QAction;
class QCheckBox;
class QPushButton;
class QToolBar;

class CTransformPreview : public CResizableDlg {
    Q_OBJECT
public:
    // The toolbar's commands (ID_PREVIEW_COMPRESS ...).
    using enum ECommandId;

    // view: the main view whose window and ranges the preview starts from (the active one when null).
    CTransformPreview(CPreviewHost& host, QWidget* parent = nullptr, ITraceView* view = nullptr);
    ~CTransformPreview() override;

    void SetTrace(int trace);
    int GetTrace() const { return m_CurrentTrace; }
    void RetrieveData();
    std::vector<float> GetRawData() const;
    int GetStartSample() const;
    int GetNumPoints() const;
    void SetTransformedData(const std::valarray<float>& values);
    // The document whose samples are shown: the main view's, or null without a view.
    CDataDoc* GetDocument() const;

    // The toolbar's command handler.
    void OnCommand(int command);
    void OnSuperimpose();
    void OnEqualScale();
    QAction* CommandAction(int command) const;

    CChartWnd* Chart() const { return m_pChart; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    QCheckBox* m_pSuperimpose = nullptr;
    QPushButton* m_pEqualScale = nullptr;
    QPushButton* m_pClose = nullptr;

    int m_NavigationAllowed = 1;
    int m_Superimpose = 0;

protected:
    bool OnInitDialog() override;

private:
    CPreviewHost& m_Host;
    ITraceView* m_pMainView = nullptr;
    CChartWnd* m_pChart = nullptr;
    QToolBar* m_pToolBar = nullptr;
    int m_CurrentTrace = 0;
};
