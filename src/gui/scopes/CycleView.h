#pragma once
// CCycleView ("Cycle Trace View"): a list of traces of the active view superimposed in one plot over
// the view's time window (CTraceViewSuper), one of them highlighted, to compare traces that repeat
// the same cycle and step through them. It shows the time and value under the mouse, can narrow the
// list to the traces that reach beyond two limit cursors, copies its plot, and can make the main view
// show the listed traces superimposed on its first axis ("Synch"). At most one is open.
#include <QDialog>
#include <QPointer>
#include <vector>

#include "platform/GdiTypes.h"
#include "view/AnalysisWindowHub.h"

class CClrButton;
class CEditEnter;
class CSkelmora;
class CSpinButton;
class CTraceViewSuper;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CCycleView : public QDialog, public IAnalysisWindow {
    Q_OBJECT
public:
    explicit CCycleView(CSkelmora* view, QWidget* parent = nullptr);
    ~CCycleView() override;

    // Follows the active view: a new view resets the list to all its traces.
    void CheckChangeView();
    void Redraw();
    // Deselects every axis of the view but the first (an open matrix view re-reads the flags).
    void SelectFirstAxis();

    // The controls' handlers.
    void OnListChanged();
    void OnSelectedChanged();
    // delta >= 0: the previous trace of the list; < 0: the next.
    void OnSpin(int delta);
    void OnTracePicked(int position);
    void OnMousePosition(QPoint p);
    void OnLimit();
    void OnSynch();
    void OnCopy();

    CSkelmora* View() const { return m_pView.data(); }
    CTraceViewSuper* Plot() const { return m_pSuper; }
    const std::vector<int>& Traces() const { return m_Traces; }
    int SelectedTrace() const { return m_Selected; }
    int HighlightPosition() const { return m_Position; }
    CEditEnter* ListEdit() const { return m_pListEdit; }
    CEditEnter* SelectedEdit() const { return m_pSelEdit; }
    QLineEdit* TimeEdit() const { return m_pTime; }
    QLineEdit* ValueEdit() const { return m_pValue; }
    QLineEdit* CountEdit() const { return m_pCount; }
    QCheckBox* CursorsCheck() const { return m_pShowCursors; }
    QPushButton* LimitButton() const { return m_pLimit; }
    QPushButton* SynchButton() const { return m_pSynch; }

    // The broadcasts of the views.
    void ViewActivated(ITraceView* view) override;
    void ViewChangedHorzDisp(ITraceView* view) override;
    void ViewChangedVertDisp(ITraceView* view) override;

private:
    void ResetToView(CSkelmora* view);
    void ShowValues();
    void OnColourButton(CClrButton* button, bool highlight);

    QPointer<CSkelmora> m_pView;
    std::vector<int> m_Traces;
    int m_Selected = 0;
    int m_Position = 0;
    CTraceViewSuper* m_pSuper = nullptr;
    CEditEnter* m_pListEdit = nullptr;
    CEditEnter* m_pSelEdit = nullptr;
    CSpinButton* m_pSpin = nullptr;
    CClrButton* m_pSelColour = nullptr;
    CClrButton* m_pOtherColour = nullptr;
    QRadioButton* m_pSelMode[2] = {};
    QRadioButton* m_pOtherMode[2] = {};
    QCheckBox* m_pThick = nullptr;
    QCheckBox* m_pShowCursors = nullptr;
    QPushButton* m_pLimit = nullptr;
    QPushButton* m_pSynch = nullptr;
    QPushButton* m_pCopy = nullptr;
    QLineEdit* m_pTime = nullptr;
    QLineEdit* m_pValue = nullptr;
    QLineEdit* m_pCount = nullptr;
};
