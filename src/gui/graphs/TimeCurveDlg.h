#pragma once
// CTimeCurveDlg: what the phase plane and trace versus trace share: one joined curve of a
// recording's samples coloured by their relative time, the "Colour time" check with its colour
// table, the "3D" button that adds time as the z axis, and the two magnifiers that zoom one axis to
// a dragged line.
#include <QString>
#include <functional>
#include <valarray>

#include "graphs/Base2DSelGraphDlg.h"
#include "platform/GdiTypes.h"

class CDataDoc;
class QCheckBox;
class QPushButton;

// A point set handed to the 3-D phase-plane window: the arrays stay owned by the caller, which
// keeps them unchanged until the window closes. An empty caption keeps the window's own.
struct S3DPointSet {
    const float* x = nullptr;
    const float* y = nullptr;
    const float* z = nullptr;
    const COLORREF* colours = nullptr;
    int count = 0;
    QString caption;
    int eventChan = -1;   // the event channel of the sweeps drawn; -1 for a trace's samples
};
// The first element of an array handed over, null when it is empty.
template <class T>
const T* PointArray(const std::valarray<T>& v)
{
    return v.size() ? &v[0] : nullptr;
}
// The 3-D window lives in the OpenGL library, above this one: it installs its runner at start-up.
using PointSet3DRunner = std::function<void(QWidget* parent, const S3DPointSet& points)>;
void SetPhasePlane3DRunner(PointSet3DRunner runner);
extern const char* const kNo3DView;

class CTimeCurveDlg : public CBase2DSelGraphDlg {
    Q_OBJECT
public:
    explicit CTimeCurveDlg(QWidget* parent = nullptr);

    void SetDocument(CDataDoc* doc) { m_pDoc = doc; }
    void OnHorzMagnify();
    void OnVertMagnify();
    void OnColourTable();
    // The "3D" button: the curve with time as z in the 3-D phase-plane window, run modally.
    virtual void On3D() = 0;

    QCheckBox* ColourCheck() const { return m_pColourCheck; }
    QPushButton* ThreeDButton() const { return m_p3D; }

protected:
    // Adds the shared controls to a row of the dialog.
    void AddCurveControls(QHBoxLayout* row);
    // Tooltips and the graph's time colouring; tip3D is the 3D button's tooltip.
    void InitCurveControls(const QString& tip3D);
    void DoDataExchange(CDataExchange* pDX) override;
    void Show3D(const S3DPointSet& points);

    CDataDoc* m_pDoc = nullptr;
    int m_bColourByTime = 1;

private:
    QCheckBox* m_pColourCheck = nullptr;
    QPushButton* m_pColTable = nullptr;
    QPushButton* m_p3D = nullptr;
    QPushButton* m_pHorzMag = nullptr;
    QPushButton* m_pVertMag = nullptr;
};
