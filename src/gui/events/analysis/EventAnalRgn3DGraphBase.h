#pragma once
// CEventAnalRgn3DGraphBase: an event analysis with a 3-D scatter graph and the controls every 3-D
// point graph shares (CGl3DScatterControls: projection, rotation, axis ranges, background colour,
// point size, joining lines, lasso selection with zoom, copying). It gathers no data itself: the
// derived analysis hands the graph its arrays from its RetrieveData (the graph keeps pointers to
// them, so the analysis keeps them alive and unchanged until it hands over new ones).
#include "events/analysis/EventAnalRgnBase.h"
#include "graphs/gl/Gl3DScatterControls.h"

class QVBoxLayout;

class CEventAnalRgn3DGraphBase : public CEventAnalRgnBase {
    Q_OBJECT
public:
    CEventAnalRgn3DGraphBase(std::unique_ptr<CEventAnalRgnSettings> settings, EAnalysisWnd kind,
                             QWidget* parent = nullptr);
    ~CEventAnalRgn3DGraphBase() override;

    CGLSelectableScatterGraph* Graph() const { return m_pControls ? m_pControls->m_pGraph : nullptr; }
    CGl3DScatterControls& Controls3D() const { return *m_pControls; }
    void SetBackgroundColour(COLORREF colour) { m_pControls->SetBackgroundColour(colour); }
    COLORREF GetBackgroundColour() const { return m_pControls->m_BackgroundColour; }

protected:
    // The graph with its controls at the end of layout, for the derived dialog's layout.
    void CreateGraph3D(QVBoxLayout* layout);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CGl3DScatterControls* m_pControls = nullptr;
};
