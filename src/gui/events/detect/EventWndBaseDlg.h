#pragma once
// CEventWndBaseDlg: the base of the dialogs that detect events in a stretch of trace data and write
// them into an event channel (threshold, hill-valley, rhythm, activity, outlier and template
// detection). To the channel choice of CEventBaseDlg it adds the analysis region: the whole file,
// the part visible in the main trace view, or the user's start and end times, with its controls,
// its block of the settings file and its history lines (CEventWndBaseSettings), and a hook
// (OnAnalysisRegionChanged) that tells the detector that the region changed.
//
// A modeless detector follows the active view: while it is open it is told when a view becomes
// active (CheckChangeView: the document or view it follows changed, then OnActiveViewChanged), when
// the view's time window changed (a visible-screen region changed with it) and when event channels
// changed (the channel block is refilled).
//
// A derived dialog passes its settings and its kind to the constructor, lays out its controls with
// CreateRegionBox (and the channel block and button row of its bases), may set m_pAnalyseButton, and
// calls GetAnalysisRgnSamples at the start of every analysis and preview.
#include <QPointer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "events/edit/EventBaseDlg.h"
#include "view/AnalysisWindowHub.h"

class CEditEnter;
class CEventWndBaseSettings;
class CSkelmora;
class QGroupBox;
class QPushButton;
class QRadioButton;

class CEventWndBaseDlg : public CEventBaseDlg, public IAnalysisWindow {
    Q_OBJECT
public:
    enum EItem : int {
        kWholeFileItem = 2394,
        kVisibleScreenItem = 2395,
        kUserTimeItem = 1309,
        kStartItem = 2397,
        kEndItem = 2396,
        kAnalyseItem = 1034,
    };

    CEventWndBaseDlg(std::unique_ptr<CEventWndBaseSettings> settings, EAnalysisWnd kind, QWidget* parent = nullptr);
    ~CEventWndBaseDlg() override;

    CEventWndBaseSettings& RegionSettings() const;
    // The samples [first, end) of the region in the dialog's document, within the recording;
    // (-1, -1) without a document. A user start not before the end is corrected first (message 921,
    // end = start + 10 ms) and the controls show the correction.
    std::pair<int, int> GetAnalysisRgnSamples();
    int GetAnalysisRgn() const;
    void SetAnalysisRgn(int region);
    // True when the document changed or the active trace view is not the one last followed; the
    // active view is remembered then.
    bool CheckChangeView();
    // Whether the last change CheckChangeView reported was to another document (not only another
    // view of the same one): what the window took from the recording it followed is taken anew.
    bool DocumentChanged() const { return m_bDocChanged; }
    CSkelmora* GetActiveViewFollowed() const;
    // The region lines of the history text.
    std::string GetRegionLogText() const;

    // Opened by the batch list only to set an entry's parameters: no Analyse, OK reads "OK".
    void SetConfigureOnly(bool configureOnly) { m_bConfigureOnly = configureOnly; }
    bool IsConfigureOnly() const { return m_bConfigureOnly; }
    void accept() override;
    void reject() override;

    // IAnalysisWindow.
    void ViewActivated(ITraceView* view) override;
    void ViewChangedHorzDisp(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;

    QRadioButton* m_pRegion[3] = {};
    CEditEnter* m_pStartEdit = nullptr;
    CEditEnter* m_pEndEdit = nullptr;
    QPushButton* m_pAnalyseButton = nullptr;   // optional, made by the derived dialog

protected:
    // A window that stays open after Analyse: OK (outside configure-only runs) closes it like Close,
    // and one made to delete itself on close is deleted.
    void SetStaysOpen() { m_bStaysOpen = true; }
    // The region block: the three choices and the two times.
    QGroupBox* CreateRegionBox();
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void showEvent(QShowEvent* e) override;

    // The region changed (choice or times): a detector that shows anything of the region redraws it.
    virtual void OnAnalysisRegionChanged() {}
    // Another view or document is now followed; by default the region's display is refreshed.
    virtual void OnActiveViewChanged() { OnAnalysisRegionChanged(); }

    // Runs the detection over files (RunEventOperation). A user start not before the end is corrected
    // first, with its message, and the controls show the corrected times, so that the next run and
    // every refill of the controls start from them.
    void RunDetection(CBatchBaseSettings& settings, const std::vector<std::string>& files, CDataDoc* doc);
    // After a refill from the document: a needed parent trace that names no trace of the document
    // goes back to before, within the document's traces.
    void KeepParentTrace(int before);

    void OnBnClickedAnalysisRgn();
    void OnEnKillfocusRgnStart();
    void OnEnKillfocusRgnEnd();

    QPointer<CSkelmora> m_pActiveView;   // only compared; empties itself when the view goes

private:
    bool m_bStaysOpen = false;
    bool m_bDocChanged = false;
    void OnKillfocusRgnTime(double CEventWndBaseSettings::*member);
    void EnableTimeEdits();

    EAnalysisWnd m_Kind;
    bool m_bConfigureOnly = false;
};
