#pragma once
// What the trace view keeps for its cursor lines: the view's side of the cursor-line set
// (CDatumLinesHost).
#include <QCursor>
#include <functional>

#include "commands/CommandIds.h"
#include "platform/Geometry.h"
#include "view/DatumLines.h"

class CSkelmora;

// The pointer minus the bottom-left corner of the annotation text that the last annotation hit test
// found.
extern CPoint g_AnnotGrabOffset;

// The view's side of its cursor lines.
class CDatumLinesHost : public IDatumLinesView {
public:
    explicit CDatumLinesHost(CSkelmora& view) : m_View(view) {}

    void BeginCapture(const CRect& clip) override;
    void EndCapture() override;
    void SetUpArrowCursor() override;
    void InvalidateRect(const CRect& r) override;
    void UpdateWindow() override;
    void SetStatusText(const std::string& text) override;
    void PostAddVertCursor() override;
    void PostDelVertCursor() override;
    int GetClientWidth() const override;
    int GetClientHeight() const override;
    int GetNumTraces() const override;
    bool IsTraceVisible(int t) const override;
    bool IsAxisVisible(int p) const override;
    double GetTimeAtX(int x) const override;
    float GetTraceValueAtTime(int t, double ms) override;
    double PixelToAxisValue(int p, int y) const override;
    std::string GetTraceName(int t) const override;
    cTextExtent MeasureText(const std::string& text) override;
    int AskCoupledCursorError() override;

    bool IsCaptured() const { return m_bCaptured; }

private:
    CSkelmora& m_View;
    bool m_bCaptured = false;
};

class CSkelmoraParts {
public:
    explicit CSkelmoraParts(CSkelmora& view) : m_DatumHost(view) {}

    CDatumLinesHost m_DatumHost;
};

// The font of the cursor-line labels: 8-point "Segoe UI".
QFont DatumLabelFont();
// A cursor of the view's own (IDC_PAN 297, IDC_MAGNIFY 299, IDC_MAGNIFY_IN 300, IDC_MAGNIFY_OUT 301,
// IDC_PICK 1042, IDC_EDGE 1254) or a system one.
QCursor ViewCursor(int id);
#include "view/ViewCursorIds.h"
