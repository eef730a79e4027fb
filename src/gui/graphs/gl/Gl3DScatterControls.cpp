/*
 * Builds and runs the controls around a selectable 3-D scatter graph inside a host dialog. User
 * actions mostly go one way: a handler calls the dialog's UpdateData(true) to bring the widgets
 * into the member variables, then passes the changed value to the graph. Autoscale and zoom also
 * go back, reading the graph's ranges into m_fLimits and showing them with UpdateData(false). The
 * constructor only creates widgets; Init must follow once the members hold their start values.
 * Selection mode is a toggle shared by the Sel, Zoom and graph events.
 */
#include "graphs/gl/Gl3DScatterControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/gl/GLScatterGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/ExTooltipDialog.h"
#include "view/export/VideoProps.h"

// The dialog is the QObject parent of this object and of the widgets, so Qt deletes them with it
// and nothing is freed here.
CGl3DScatterControls::CGl3DScatterControls(CExTooltipDialog& dlg, QVBoxLayout* layout) : QObject(&dlg), m_Dlg(dlg)
{
    // These two functions are the entry points for selection events. The connections below call
    // them through lambdas at the time of the event, so replacing one takes effect without
    // reconnecting.
    m_SelToggle = [this] { OnSelToggle(); };
    m_DoneSelecting = [this] { OnDoneSelecting(); };
    m_pGraph = new CGLSelectableScatterGraph(&m_Dlg);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(420, 240);   // the event windows around it fit a screen 800 pixels high
    layout->addWidget(m_pGraph, 1);

    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    auto* row3 = new QHBoxLayout;
    m_pExtraRow = new QHBoxLayout;
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(row3);
    layout->addLayout(m_pExtraRow);
    auto edit = [this](QHBoxLayout* row, const char* name, int width) {
        auto* e = new CEditEnter(&m_Dlg);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(width);
        row->addWidget(e);
        return e;
    };
    auto button = [this](QHBoxLayout* row, const QString& text, const char* name) {
        auto* b = new QPushButton(text, &m_Dlg);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };

    auto* projGroup = new QButtonGroup(&m_Dlg);
    const char* projNames[2] = {"ortho", "perspective"};
    const QString projTexts[2] = {QObject::tr("Ortho"), QObject::tr("Perspctv")};
    // The button index doubles as the stored value: m_nProjection is 0 for orthographic and 1 for
    // perspective, and m_nRotationMode runs from 0 to 3 in the order of rotNames.
    for (int i = 0; i < 2; ++i) {
        m_pProjection[i] = new QRadioButton(projTexts[i], &m_Dlg);
        m_pProjection[i]->setObjectName(QLatin1String(projNames[i]));
        projGroup->addButton(m_pProjection[i], i);
        row1->addWidget(m_pProjection[i]);
        // clicked comes from the user and not from setChecked, so loading the members into the
        // buttons in DoDataExchange does not call the handler back.
        connect(m_pProjection[i], &QRadioButton::clicked, this, &CGl3DScatterControls::OnProjection);
    }
    row1->addSpacing(8);
    auto* rotGroup = new QButtonGroup(&m_Dlg);
    const char* rotNames[4] = {"rotNone", "rotMouse", "rotAutoY", "rotAutoX"};
    const QString rotTexts[4] = {QObject::tr("None"), QObject::tr("Mouse"), QObject::tr("Auto Y"),
                                 QObject::tr("Auto X")};
    for (int i = 0; i < 4; ++i) {
        m_pRotation[i] = new QRadioButton(rotTexts[i], &m_Dlg);
        m_pRotation[i]->setObjectName(QLatin1String(rotNames[i]));
        rotGroup->addButton(m_pRotation[i], i);
        row1->addWidget(m_pRotation[i]);
        connect(m_pRotation[i], &QRadioButton::clicked, this, &CGl3DScatterControls::OnRotationMode);
    }
    row1->addWidget(new QLabel(QObject::tr("Auto speed"), &m_Dlg));
    m_pSpeed = edit(row1, "speed", 50);
    connect(m_pSpeed, &QLineEdit::editingFinished, this, &CGl3DScatterControls::OnSpeedEdit);
    const QString viewTexts[4] = {QObject::tr("Default"), QObject::tr("Front"), QObject::tr("Side"),
                                  QObject::tr("Top")};
    const char* viewNames[4] = {"viewDefault", "viewFront", "viewSide", "viewTop"};
    // Each pair is the angle about X, then about Y, for the view with the same index: Top is 90
    // about X and 0 about Y.
    const float viewAngles[4][2] = {{10, -15}, {0, 0}, {0, -90}, {90, 0}};
    for (int i = 0; i < 4; ++i) {
        m_pViews[i] = button(row1, viewTexts[i], viewNames[i]);
        // The angles are copied for the lambda to capture by value, because the table is gone when
        // the constructor returns.
        const float ax = viewAngles[i][0], ay = viewAngles[i][1];
        connect(m_pViews[i], &QPushButton::clicked, this, [this, ax, ay] { OnSetView(ax, ay); });
    }
    m_pAvi = button(row1, QObject::tr("Make AVI"), "makeAvi");
    connect(m_pAvi, &QPushButton::clicked, this, &CGl3DScatterControls::OnMakeAvi);
    row1->addStretch(1);

    row2->addWidget(new QLabel(QObject::tr("Autoscale"), &m_Dlg));
    const char* autoNames[3] = {"autoX", "autoY", "autoZ"};
    const QString axisTexts[3] = {QObject::tr("X"), QObject::tr("Y"), QObject::tr("Z")};
    for (int a = 0; a < 3; ++a) {
        m_pAuto[a] = new QCheckBox(axisTexts[a], &m_Dlg);
        m_pAuto[a]->setObjectName(QLatin1String(autoNames[a]));
        row2->addWidget(m_pAuto[a]);
        connect(m_pAuto[a], &QCheckBox::clicked, this, [this, a] { OnAutoScale(a); });
    }
    const char* limitNames[6] = {"xMin", "xMax", "yMin", "yMax", "zMin", "zMax"};
    // Even indexes are minimums, odd ones maximums, and k / 2 is the axis: k = 3 is the Y maximum.
    // m_fLimits, OnLimitEdit and ApplyAutoScale rely on this order.
    for (int k = 0; k < 6; ++k) {
        if (k % 2 == 0) row2->addWidget(new QLabel(axisTexts[k / 2] + QObject::tr(" min/max"), &m_Dlg));
        m_pLimits[k] = edit(row2, limitNames[k], 70);
        // editingFinished comes on Enter or when focus leaves, not on each key, so a half-typed
        // limit does not reach the graph.
        connect(m_pLimits[k], &QLineEdit::editingFinished, this, [this, k] { OnLimitEdit(k); });
    }
    row2->addStretch(1);

    m_pColour = new CClrButton(QString(), &m_Dlg);
    m_pColour->setObjectName(QStringLiteral("backColour"));
    m_pColour->setFixedWidth(30);
    row3->addWidget(new QLabel(QObject::tr("Back colour"), &m_Dlg));
    row3->addWidget(m_pColour);
    connect(m_pColour, &QPushButton::clicked, this, &CGl3DScatterControls::OnColourButton);
    row3->addWidget(new QLabel(QObject::tr("Point size"), &m_Dlg));
    m_pPointSize = edit(row3, "pointSize", 40);
    connect(m_pPointSize, &QLineEdit::editingFinished, this, &CGl3DScatterControls::OnPointSizeEdit);
    m_pShowLines = new QCheckBox(QObject::tr("Show lines"), &m_Dlg);
    m_pShowLines->setObjectName(QStringLiteral("showLines"));
    row3->addWidget(m_pShowLines);
    connect(m_pShowLines, &QCheckBox::clicked, this, &CGl3DScatterControls::OnShowLines);
    m_pSel = button(row3, QObject::tr("Sel"), "sel");
    connect(m_pSel, &QPushButton::clicked, this, [this] { m_SelToggle(); });
    m_pZoom = button(row3, QObject::tr("Zoom"), "zoom");
    connect(m_pZoom, &QPushButton::clicked, this, &CGl3DScatterControls::OnZoom);
    m_pCopy = new QToolButton(&m_Dlg);
    m_pCopy->setObjectName(QStringLiteral("copy"));
    m_pCopy->setText(QObject::tr("Copy"));
    m_pCopy->setPopupMode(QToolButton::MenuButtonPopup);
    m_pCopyMenu = new QMenu(m_pCopy);
    // An id of 0 marks the separator and gets no action.
    const std::pair<int, QString> items[] = {{ID_GRAPH_COPY_BITMAP, QObject::tr("Copy bitmap")},
                                             {ID_GRAPH_COPY_TEXT, QObject::tr("Copy text")},
                                             {0, QString()},
                                             {ID_GRAPH_SAVE_BITMAP, QObject::tr("Save bitmap")},
                                             {ID_GRAPH_SAVE_TEXT, QObject::tr("Save text")}};
    for (const auto& [id, text] : items) {
        if (id == 0) {
            m_pCopyMenu->addSeparator();
            continue;
        }
        QAction* a = m_pCopyMenu->addAction(text);
        a->setData(id);
        // The init-capture makes a plain copy of id, since a structured binding cannot be captured
        // directly before C++20.
        connect(a, &QAction::triggered, this, [this, id = id] { OnCopy(id); });
    }
    m_pCopy->setMenu(m_pCopyMenu);
    // A click on the button itself passes 0, which OnCopy's default case treats as copying the
    // image.
    connect(m_pCopy, &QToolButton::clicked, this, [this] { OnCopy(0); });
    row3->addWidget(m_pCopy);
    row3->addStretch(1);

    connect(m_pGraph, &CGLSelectableScatterGraph::DoneSelecting, this, [this] { m_DoneSelecting(); });
}

// Before Init the colour is only remembered; Init passes it on to the button and the graph.
void CGl3DScatterControls::SetBackgroundColour(COLORREF colour)
{
    m_BackgroundColour = colour;
    if (m_bInit) {
        m_pColour->SetColour(RGB(0, 0, 0), colour);
        m_pGraph->SetBackgroundColour(colour);
    }
}

// Call this once the start values are in the members. From here on SetBackgroundColour acts at
// once.
void CGl3DScatterControls::Init()
{
    m_bInit = true;
    m_Dlg.AddToolTip(m_pProjection[0], tr("Set 3D projection to orthographic."));
    m_Dlg.AddToolTip(m_pProjection[1], tr("Set 3D projection to perspective."));
    m_Dlg.AddToolTip(m_pColour, tr("Shows background colour. Click to change."));
    m_Dlg.AddToolTip(m_pAuto[0], tr("Autoscale X axis."));
    m_Dlg.AddToolTip(m_pAuto[1], tr("Autoscale Y axis."));
    m_Dlg.AddToolTip(m_pAuto[2], tr("Autoscale Z axis."));
    const char* axes[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        m_Dlg.AddToolTip(m_pLimits[2 * a], tr("Set minimum scale value for %1 axis.").arg(QLatin1String(axes[a])));
        m_Dlg.AddToolTip(m_pLimits[2 * a + 1], tr("Set maximum scale value for %1 axis.").arg(QLatin1String(axes[a])));
    }
    m_Dlg.AddToolTip(m_pRotation[0], tr("No graph rotation."));
    m_Dlg.AddToolTip(m_pRotation[1], tr("Rotate graph by dragging with mouse."));
    m_Dlg.AddToolTip(m_pRotation[2], tr("Autorotate graph about Y axis."));
    m_Dlg.AddToolTip(m_pRotation[3], tr("Autorotate graph about X axis."));
    m_Dlg.AddToolTip(m_pSpeed, tr("Set relative autorotation speed (0.1-30)."));
    m_Dlg.AddToolTip(m_pViews[0], tr("Orientate graph to its default position (viewed from above and to right)."));
    m_Dlg.AddToolTip(m_pViews[1], tr("View graph from front (X-Y display)."));
    m_Dlg.AddToolTip(m_pViews[2], tr("View graph from side (Z-Y display)."));
    m_Dlg.AddToolTip(m_pViews[3], tr("View graph from top (X-Z display)."));
    m_Dlg.AddToolTip(m_pAvi, tr("Make AVI video of rotating graph."));
    m_Dlg.AddToolTip(m_pPointSize, tr("Set size of symbols in graph."));
    m_Dlg.AddToolTip(m_pShowLines, tr("Connect graph symbols with lines."));
    m_Dlg.AddToolTip(m_pSel, tr("Make or cancel selection. Make by dragging around points to select."));
    m_Dlg.AddToolTip(m_pZoom, tr("Adjusts scale to zoom in on selected points. Deselects autoscale."));
    m_Dlg.AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as text or save)."));
    m_pZoom->setEnabled(false);
    // Shows the members in the widgets first, so that a later UpdateData(true) reads these values
    // back and not empty fields.
    m_Dlg.UpdateData(false);
    m_pGraph->SetProjection(m_nProjection != 0);
    m_pGraph->SetRotationMode(m_nRotationMode);
    // Besides setting the graph's autoscale flags, this fills the limit fields from its ranges and
    // sets their read-only state.
    ApplyAllAutoScale();
    m_pColour->SetColour(RGB(0, 0, 0), m_BackgroundColour);
    m_pGraph->SetBackgroundColour(m_BackgroundColour);
}

// Serves both directions: saving reads the widgets into the members, loading writes the members to
// the widgets. Each range check directly follows the exchange of the value it checks.
void CGl3DScatterControls::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_pSpeed, m_fRotationSpeed);
    DDV_MinMaxFloat(pDX, m_pSpeed, m_fRotationSpeed, 0.1f, 30.0f);
    const int order[6] = {1, 3, 5, 0, 2, 4};   // x max, y max, z max, x min, y min, z min
    for (int k : order) DDX_Text(pDX, m_pLimits[k], m_fLimits[k]);
    // Saving with no button checked keeps the old value, and loading a value outside 0 to n - 1
    // leaves the buttons as they are.
    auto radio = [pDX](QRadioButton* const* buttons, int n, int& value) {
        if (pDX->m_bSaveAndValidate) {
            for (int i = 0; i < n; ++i)
                if (buttons[i]->isChecked()) value = i;
        } else if (value >= 0 && value < n) {
            buttons[value]->setChecked(true);
        }
    };
    radio(m_pProjection, 2, m_nProjection);
    radio(m_pRotation, 4, m_nRotationMode);
    for (int a = 0; a < 3; ++a) DDX_Check(pDX, m_pAuto[a], m_bAutoScale[a]);
    DDX_Text(pDX, m_pPointSize, m_nPointSize);
    // Zero is allowed on purpose: OnPointSizeEdit takes it as hiding the points.
    DDV_MinMaxInt(pDX, m_pPointSize, m_nPointSize, 0, 20);
    DDX_Check(pDX, m_pShowLines, m_bShowLines);
}

// The order here must match the limit fields: minimum before maximum, for X, Y and Z in turn.
void CGl3DScatterControls::ReadLimitsFromGraph()
{
    const SGl3DRanges& r = m_pGraph->Ranges();
    const float v[6] = {r.xMin, r.xMax, r.yMin, r.yMax, r.zMin, r.zMax};
    std::copy(v, v + 6, m_fLimits);
}

// The order matters: the graph gets the flag first, as that can change its ranges, then the limits
// are read back and shown. The axis's two fields are read-only while autoscale is on; for axis 2
// these are fields 4 and 5. UpdateData(false) rewrites the other controls too, so input still in
// the widgets has to be saved before the call.
void CGl3DScatterControls::ApplyAutoScale(int axis)
{
    if (axis == 0)
        m_pGraph->SetAutoScaleX(m_bAutoScale[0]);
    else if (axis == 1)
        m_pGraph->SetAutoScaleY(m_bAutoScale[1]);
    else
        m_pGraph->SetAutoScaleZ(m_bAutoScale[2]);
    ReadLimitsFromGraph();
    m_Dlg.UpdateData(false);
    m_pLimits[2 * axis]->setReadOnly(m_bAutoScale[axis] != 0);
    m_pLimits[2 * axis + 1]->setReadOnly(m_bAutoScale[axis] != 0);
}

void CGl3DScatterControls::ApplyAllAutoScale()
{
    for (int a = 0; a < 3; ++a) ApplyAutoScale(a);
}

void CGl3DScatterControls::OnAutoScale(int axis)
{
    // Fetches the new state of the check box, and saves the other controls before ApplyAutoScale
    // writes over them.
    m_Dlg.UpdateData(true);
    ApplyAutoScale(axis);
}

void CGl3DScatterControls::OnProjection()
{
    m_Dlg.UpdateData(true);
    m_pGraph->SetProjection(m_nProjection != 0);
}

void CGl3DScatterControls::OnRotationMode()
{
    m_Dlg.UpdateData(true);
    m_pGraph->SetRotationMode(m_nRotationMode);
}

void CGl3DScatterControls::OnSetView(float aboutX, float aboutY)
{
    m_pGraph->SetAngles(aboutX, aboutY);
}

void CGl3DScatterControls::OnMakeAvi()
{
    CVideoProps dlg(&m_Dlg);
    if (dlg.DoModal() != IDOK) return;
    m_pGraph->MakeRotationVideo(dlg.m_FrameRate, dlg.m_FramesPer360, dlg.m_Axis == 1);
}

// Only the edited limit goes to the graph, picked by the index set up in the constructor: which =
// 4 is the Z minimum.
void CGl3DScatterControls::OnLimitEdit(int which)
{
    m_Dlg.UpdateData(true);   // a refused number keeps the field's previous value
    const float v = m_fLimits[which];
    switch (which) {
    case 0: m_pGraph->SetXMin(v); break;
    case 1: m_pGraph->SetXMax(v); break;
    case 2: m_pGraph->SetYMin(v); break;
    case 3: m_pGraph->SetYMax(v); break;
    case 4: m_pGraph->SetZMin(v); break;
    default: m_pGraph->SetZMax(v); break;
    }
}

void CGl3DScatterControls::OnSpeedEdit()
{
    // The graph takes a signed step and the field a positive speed, so a speed of 2 becomes a step
    // of -2. A refused entry leaves the rotation unchanged.
    if (m_Dlg.UpdateData(true)) m_pGraph->SetRotationStep(-m_fRotationSpeed);
}

void CGl3DScatterControls::OnShowLines()
{
    m_Dlg.UpdateData(true);
    m_pGraph->SetShowLines(m_bShowLines != 0);
}

void CGl3DScatterControls::OnPointSizeEdit()
{
    if (!m_Dlg.UpdateData(true)) return;
    // Size 0 turns the points off without passing 0 as a size; any other size turns them on again
    // before setting it.
    if (m_nPointSize != 0) {
        m_pGraph->SetShowPoints(true);
        m_pGraph->SetPointSize(float(m_nPointSize));
    } else {
        m_pGraph->SetShowPoints(false);
    }
}

// While selecting, the rotation choice is shown as None and its buttons are disabled; the earlier
// choice waits in m_nSavedRotationMode. With Auto Y (2) chosen, entering saves 2 and shows 0, and
// leaving shows 2 again. The member must change before UpdateData(false), which copies it to the
// buttons. The graph itself is told only through StartSelecting and EndSelecting.
void CGl3DScatterControls::OnSelToggle()
{
    if (m_bSelecting) {
        m_pGraph->EndSelecting();
        m_nRotationMode = m_nSavedRotationMode;
        m_Dlg.UpdateData(false);
        for (QRadioButton* r : m_pRotation) r->setEnabled(true);
        m_pSel->setText(tr("Sel"));
        m_pZoom->setEnabled(false);
        m_bSelecting = 0;
    } else {
        m_pGraph->StartSelecting();
        m_nSavedRotationMode = m_nRotationMode;
        m_nRotationMode = 0;
        m_Dlg.UpdateData(false);
        for (QRadioButton* r : m_pRotation) r->setEnabled(false);
        m_pSel->setText(tr("Cancel"));
        m_bSelecting = 1;
    }
}

// The zoom uses the selection, so it comes before the toggle that ends selection mode. The
// autoscale flags are cleared before the toggle, whose UpdateData(false) already shows them. The
// new ranges are then read back, and all six limit fields become editable because no axis
// autoscales any more.
void CGl3DScatterControls::OnZoom()
{
    m_pGraph->ZoomToSelection();
    m_bAutoScale[0] = m_bAutoScale[1] = m_bAutoScale[2] = 0;
    m_SelToggle();
    ReadLimitsFromGraph();
    m_Dlg.UpdateData(false);
    for (CEditEnter* e : m_pLimits) e->setReadOnly(false);
}

void CGl3DScatterControls::OnDoneSelecting()
{
    // Zoom is available only between a finished selection and the end of selection mode, so
    // OnZoom's toggle always leaves that mode and does not enter it.
    m_pZoom->setEnabled(true);
}

void CGl3DScatterControls::OnCopy(int id)
{
    // If a field holds a refused value, nothing is copied or saved.
    if (!m_Dlg.UpdateData(true)) return;
    switch (id) {
    case ID_GRAPH_COPY_TEXT: m_pGraph->CopyDataToClipboard(); break;
    case ID_GRAPH_SAVE_BITMAP: m_pGraph->SaveImageAsPng(); break;
    case ID_GRAPH_SAVE_TEXT: SaveGraphText("Save graph data", m_pGraph->GetDataAsText()); break;
    default: m_pGraph->CopyImageToClipboard(); break;
    }
}

void CGl3DScatterControls::OnColourButton()
{
    CChooseColour dlg(&m_Dlg);
    if (dlg.DoModal() != IDOK) return;
    // Goes through the common setter, so the button and the graph change together.
    SetBackgroundColour(dlg.GetColour());
}
