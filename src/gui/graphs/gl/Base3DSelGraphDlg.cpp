#include "graphs/gl/Base3DSelGraphDlg.h"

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
#include "kit/EditEnter.h"
#include "view/export/VideoProps.h"

CBase3DSelGraphDlg::CBase3DSelGraphDlg(const SControls& controls, EAnalysisWnd kind, QWidget* parent)
    : CBase2EvChanAnalRgn(controls, kind, parent)
{
    m_pGraph = new CGLSelectableScatterGraph(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(420, 320);
    MainLayout()->addWidget(m_pGraph, 1);

    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    auto* row3 = new QHBoxLayout;
    m_pExtraRow = new QHBoxLayout;
    MainLayout()->addLayout(row1);
    MainLayout()->addLayout(row2);
    MainLayout()->addLayout(row3);
    MainLayout()->addLayout(m_pExtraRow);
    auto edit = [this](QHBoxLayout* row, const char* name, int width) {
        auto* e = new CEditEnter(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(width);
        row->addWidget(e);
        return e;
    };
    auto button = [this](QHBoxLayout* row, const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };

    auto* projGroup = new QButtonGroup(this);
    const char* projNames[2] = {"ortho", "perspective"};
    const QString projTexts[2] = {tr("Ortho"), tr("Perspctv")};
    for (int i = 0; i < 2; ++i) {
        m_pProjection[i] = new QRadioButton(projTexts[i], this);
        m_pProjection[i]->setObjectName(QLatin1String(projNames[i]));
        projGroup->addButton(m_pProjection[i], i);
        row1->addWidget(m_pProjection[i]);
        connect(m_pProjection[i], &QRadioButton::clicked, this, &CBase3DSelGraphDlg::OnProjection);
    }
    row1->addSpacing(8);
    auto* rotGroup = new QButtonGroup(this);
    const char* rotNames[4] = {"rotNone", "rotMouse", "rotAutoY", "rotAutoX"};
    const QString rotTexts[4] = {tr("None"), tr("Mouse"), tr("Auto Y"), tr("Auto X")};
    for (int i = 0; i < 4; ++i) {
        m_pRotation[i] = new QRadioButton(rotTexts[i], this);
        m_pRotation[i]->setObjectName(QLatin1String(rotNames[i]));
        rotGroup->addButton(m_pRotation[i], i);
        row1->addWidget(m_pRotation[i]);
        connect(m_pRotation[i], &QRadioButton::clicked, this, &CBase3DSelGraphDlg::OnRotationMode);
    }
    row1->addWidget(new QLabel(tr("Auto speed"), this));
    m_pSpeed = edit(row1, "speed", 50);
    connect(m_pSpeed, &QLineEdit::editingFinished, this, &CBase3DSelGraphDlg::OnSpeedEdit);
    const QString viewTexts[4] = {tr("Default"), tr("Front"), tr("Side"), tr("Top")};
    const char* viewNames[4] = {"viewDefault", "viewFront", "viewSide", "viewTop"};
    const float viewAngles[4][2] = {{10, -15}, {0, 0}, {0, -90}, {90, 0}};
    for (int i = 0; i < 4; ++i) {
        m_pViews[i] = button(row1, viewTexts[i], viewNames[i]);
        const float ax = viewAngles[i][0], ay = viewAngles[i][1];
        connect(m_pViews[i], &QPushButton::clicked, this, [this, ax, ay] { OnSetView(ax, ay); });
    }
    m_pAvi = button(row1, tr("Make AVI"), "makeAvi");
    connect(m_pAvi, &QPushButton::clicked, this, &CBase3DSelGraphDlg::OnMakeAvi);
    row1->addStretch(1);

    row2->addWidget(new QLabel(tr("Autoscale"), this));
    const char* autoNames[3] = {"autoX", "autoY", "autoZ"};
    const QString axisTexts[3] = {tr("X"), tr("Y"), tr("Z")};
    for (int a = 0; a < 3; ++a) {
        m_pAuto[a] = new QCheckBox(axisTexts[a], this);
        m_pAuto[a]->setObjectName(QLatin1String(autoNames[a]));
        row2->addWidget(m_pAuto[a]);
        connect(m_pAuto[a], &QCheckBox::clicked, this, [this, a] { OnAutoScale(a); });
    }
    const char* limitNames[6] = {"xMin", "xMax", "yMin", "yMax", "zMin", "zMax"};
    for (int k = 0; k < 6; ++k) {
        if (k % 2 == 0) row2->addWidget(new QLabel(axisTexts[k / 2] + tr(" min/max"), this));
        m_pLimits[k] = edit(row2, limitNames[k], 70);
        connect(m_pLimits[k], &QLineEdit::editingFinished, this, [this, k] { OnLimitEdit(k); });
    }
    row2->addStretch(1);

    m_pColour = new CClrButton(QString(), this);
    m_pColour->setObjectName(QStringLiteral("backColour"));
    m_pColour->setFixedWidth(30);
    row3->addWidget(new QLabel(tr("Back colour"), this));
    row3->addWidget(m_pColour);
    connect(m_pColour, &QPushButton::clicked, this, &CBase3DSelGraphDlg::OnColourButton);
    row3->addWidget(new QLabel(tr("Point size"), this));
    m_pPointSize = edit(row3, "pointSize", 40);
    connect(m_pPointSize, &QLineEdit::editingFinished, this, &CBase3DSelGraphDlg::OnPointSizeEdit);
    m_pShowLines = new QCheckBox(tr("Show lines"), this);
    m_pShowLines->setObjectName(QStringLiteral("showLines"));
    row3->addWidget(m_pShowLines);
    connect(m_pShowLines, &QCheckBox::clicked, this, &CBase3DSelGraphDlg::OnShowLines);
    m_pSel = button(row3, tr("Sel"), "sel");
    connect(m_pSel, &QPushButton::clicked, this, &CBase3DSelGraphDlg::OnSelToggle);
    m_pZoom = button(row3, tr("Zoom"), "zoom");
    connect(m_pZoom, &QPushButton::clicked, this, &CBase3DSelGraphDlg::OnZoom);
    m_pCopy = new QToolButton(this);
    m_pCopy->setObjectName(QStringLiteral("copy"));
    m_pCopy->setText(tr("Copy"));
    m_pCopy->setPopupMode(QToolButton::MenuButtonPopup);
    m_pCopyMenu = new QMenu(m_pCopy);
    const std::pair<int, QString> items[] = {{ID_GRAPH_COPY_BITMAP, tr("Copy bitmap")},
                                             {ID_GRAPH_COPY_TEXT, tr("Copy text")},
                                             {0, QString()},
                                             {ID_GRAPH_SAVE_BITMAP, tr("Save bitmap")},
                                             {ID_GRAPH_SAVE_TEXT, tr("Save text")}};
    for (const auto& [id, text] : items) {
        if (id == 0) {
            m_pCopyMenu->addSeparator();
            continue;
        }
        QAction* a = m_pCopyMenu->addAction(text);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id = id] { OnCopy(id); });
    }
    m_pCopy->setMenu(m_pCopyMenu);
    connect(m_pCopy, &QToolButton::clicked, this, [this] { OnCopy(0); });
    row3->addWidget(m_pCopy);
    row3->addStretch(1);

    connect(m_pGraph, &CGLSelectableScatterGraph::DoneSelecting, this, &CBase3DSelGraphDlg::OnDoneSelecting);
}

CBase3DSelGraphDlg::~CBase3DSelGraphDlg() = default;

void CBase3DSelGraphDlg::SetBackgroundColour(COLORREF colour)
{
    m_BackgroundColour = colour;
    if (IsInitialised()) {
        m_pColour->SetColour(RGB(0, 0, 0), colour);
        m_pGraph->SetBackgroundColour(colour);
    }
}

void CBase3DSelGraphDlg::RefreshData(int)
{
    RetrieveData();
}

bool CBase3DSelGraphDlg::OnInitDialog()
{
    CBase2EvChanAnalRgn::OnInitDialog();
    AddToolTip(m_pProjection[0], tr("Set 3D projection to orthographic."));
    AddToolTip(m_pProjection[1], tr("Set 3D projection to perspective."));
    AddToolTip(m_pColour, tr("Shows background colour. Click to change."));
    AddToolTip(m_pAuto[0], tr("Autoscale X axis."));
    AddToolTip(m_pAuto[1], tr("Autoscale Y axis."));
    AddToolTip(m_pAuto[2], tr("Autoscale Z axis."));
    const char* axes[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        AddToolTip(m_pLimits[2 * a], tr("Set minimum scale value for %1 axis.").arg(QLatin1String(axes[a])));
        AddToolTip(m_pLimits[2 * a + 1], tr("Set maximum scale value for %1 axis.").arg(QLatin1String(axes[a])));
    }
    AddToolTip(m_pRotation[0], tr("No graph rotation."));
    AddToolTip(m_pRotation[1], tr("Rotate graph by dragging with mouse."));
    AddToolTip(m_pRotation[2], tr("Autorotate graph about Y axis."));
    AddToolTip(m_pRotation[3], tr("Autorotate graph about X axis."));
    AddToolTip(m_pSpeed, tr("Set relative autorotation speed (0.1-30)."));
    AddToolTip(m_pViews[0], tr("Orientate graph to its default position (viewed from above and to right)."));
    AddToolTip(m_pViews[1], tr("View graph from front (X-Y display)."));
    AddToolTip(m_pViews[2], tr("View graph from side (Z-Y display)."));
    AddToolTip(m_pViews[3], tr("View graph from top (X-Z display)."));
    AddToolTip(m_pAvi, tr("Make AVI video of rotating graph."));
    AddToolTip(m_pPointSize, tr("Set size of symbols in graph."));
    AddToolTip(m_pShowLines, tr("Connect graph symbols with lines."));
    AddToolTip(m_pSel, tr("Make or cancel selection. Make by dragging around points to select."));
    AddToolTip(m_pZoom, tr("Adjusts scale to zoom in on selected points. Deselects autoscale."));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as text or save)."));
    m_pZoom->setEnabled(false);
    UpdateData(false);
    m_pGraph->SetProjection(m_nProjection != 0);
    m_pGraph->SetRotationMode(m_nRotationMode);
    ApplyAllAutoScale();
    m_pColour->SetColour(RGB(0, 0, 0), m_BackgroundColour);
    m_pGraph->SetBackgroundColour(m_BackgroundColour);
    return true;
}

void CBase3DSelGraphDlg::DoDataExchange(CDataExchange* pDX)
{
    CBase2EvChanAnalRgn::DoDataExchange(pDX);
    DDX_Text(pDX, m_pSpeed, m_fRotationSpeed);
    DDV_MinMaxFloat(pDX, m_pSpeed, m_fRotationSpeed, 0.1f, 30.0f);
    const int order[6] = {1, 3, 5, 0, 2, 4};   // x max, y max, z max, x min, y min, z min
    for (int k : order) DDX_Text(pDX, m_pLimits[k], m_fLimits[k]);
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
    DDV_MinMaxInt(pDX, m_pPointSize, m_nPointSize, 0, 20);
    DDX_Check(pDX, m_pShowLines, m_bShowLines);
}

void CBase3DSelGraphDlg::ReadLimitsFromGraph()
{
    const SGl3DRanges& r = m_pGraph->Ranges();
    const float v[6] = {r.xMin, r.xMax, r.yMin, r.yMax, r.zMin, r.zMax};
    std::copy(v, v + 6, m_fLimits);
}

void CBase3DSelGraphDlg::ApplyAutoScale(int axis)
{
    if (axis == 0) m_pGraph->SetAutoScaleX(m_bAutoScale[0]);
    else if (axis == 1) m_pGraph->SetAutoScaleY(m_bAutoScale[1]);
    else m_pGraph->SetAutoScaleZ(m_bAutoScale[2]);
    ReadLimitsFromGraph();
    UpdateData(false);
    m_pLimits[2 * axis]->setReadOnly(m_bAutoScale[axis] != 0);
    m_pLimits[2 * axis + 1]->setReadOnly(m_bAutoScale[axis] != 0);
}

void CBase3DSelGraphDlg::ApplyAllAutoScale()
{
    for (int a = 0; a < 3; ++a) ApplyAutoScale(a);
}

void CBase3DSelGraphDlg::OnAutoScale(int axis)
{
    UpdateData(true);
    ApplyAutoScale(axis);
}

void CBase3DSelGraphDlg::OnProjection()
{
    UpdateData(true);
    m_pGraph->SetProjection(m_nProjection != 0);
}

void CBase3DSelGraphDlg::OnRotationMode()
{
    UpdateData(true);
    m_pGraph->SetRotationMode(m_nRotationMode);
}

void CBase3DSelGraphDlg::OnSetView(float aboutX, float aboutY)
{
    m_pGraph->SetAngles(aboutX, aboutY);
}

void CBase3DSelGraphDlg::OnMakeAvi()
{
    CVideoProps dlg(this);
    if (dlg.DoModal() != IDOK) return;
    m_pGraph->MakeRotationVideo(dlg.m_FrameRate, dlg.m_FramesPer360, dlg.m_Axis == 1);
}

void CBase3DSelGraphDlg::OnLimitEdit(int which)
{
    UpdateData(true);   // a refused number keeps the field's previous value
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

void CBase3DSelGraphDlg::OnSpeedEdit()
{
    if (UpdateData(true)) m_pGraph->SetRotationStep(-m_fRotationSpeed);
}

void CBase3DSelGraphDlg::OnShowLines()
{
    UpdateData(true);
    m_pGraph->SetShowLines(m_bShowLines != 0);
}

void CBase3DSelGraphDlg::OnPointSizeEdit()
{
    if (!UpdateData(true)) return;
    if (m_nPointSize != 0) {
        m_pGraph->SetShowPoints(true);
        m_pGraph->SetPointSize(float(m_nPointSize));
    } else {
        m_pGraph->SetShowPoints(false);
    }
}

void CBase3DSelGraphDlg::OnSelToggle()
{
    if (m_bSelecting) {
        m_pGraph->EndSelecting();
        m_nRotationMode = m_nSavedRotationMode;
        UpdateData(false);
        for (QRadioButton* r : m_pRotation) r->setEnabled(true);
        m_pSel->setText(tr("Sel"));
        m_pZoom->setEnabled(false);
        m_bSelecting = 0;
    } else {
        m_pGraph->StartSelecting();
        m_nSavedRotationMode = m_nRotationMode;
        m_nRotationMode = 0;
        UpdateData(false);
        for (QRadioButton* r : m_pRotation) r->setEnabled(false);
        m_pSel->setText(tr("Cancel"));
        m_bSelecting = 1;
    }
}

void CBase3DSelGraphDlg::OnZoom()
{
    m_pGraph->ZoomToSelection();
    m_bAutoScale[0] = m_bAutoScale[1] = m_bAutoScale[2] = 0;
    OnSelToggle();
    ReadLimitsFromGraph();
    UpdateData(false);
    for (CEditEnter* e : m_pLimits) e->setReadOnly(false);
}

void CBase3DSelGraphDlg::OnDoneSelecting()
{
    m_pZoom->setEnabled(true);
}

void CBase3DSelGraphDlg::OnCopy(int id)
{
    if (!UpdateData(true)) return;
    switch (id) {
    case ID_GRAPH_COPY_TEXT: m_pGraph->CopyDataToClipboard(); break;
    case ID_GRAPH_SAVE_BITMAP: m_pGraph->SaveImageAsPng(); break;
    case ID_GRAPH_SAVE_TEXT: SaveGraphText("Save graph data", m_pGraph->GetDataAsText()); break;
    default: m_pGraph->CopyImageToClipboard(); break;
    }
}

void CBase3DSelGraphDlg::OnColourButton()
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    SetBackgroundColour(dlg.GetColour());
}
