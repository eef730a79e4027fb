/*
 * Runs the column graph dialog: it builds the controls in code, moves their contents to and from
 * member fields with UpdateData, and passes those fields on to the graph. Handlers first read the
 * controls into the fields, then set the graph, and rebuild the columns when colours or value
 * limits have changed. Openers set data, colours and labels before the dialog is initialised,
 * since OnInitDialog is where these are handed to the graph.
 */
#include "graphs/gl/ColumnGraphDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ProgramColourMap.h"
#include "graphs/gl/ColumnGraph3D.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "numerics/Random.h"
#include "platform/Host.h"
#include "view/export/VideoProps.h"

C3DColumnGraphDlg::C3DColumnGraphDlg(QWidget* parent) : CResizableDlg(parent)
{
    setWindowTitle(QStringLiteral("3D Column Graph"));
    auto* main = new QVBoxLayout(this);
    m_pGraph = new C3DColumnGraph(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(400, 320);
    main->addWidget(m_pGraph, 1);
    auto* grid = new QGridLayout;
    main->addLayout(grid);
    auto edit = [this](const char* name) {
        auto* e = new CEditEnter(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(70);
        return e;
    };
    auto check = [this](const QString& text, const char* name) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // All the radio buttons have the same parent, so without separate groups Qt would treat
    // projection and rotation as one exclusive set.
    auto* projGroup = new QButtonGroup(this);
    const QString projTexts[2] = {tr("Ortho"), tr("Perspctv")};
    for (int i = 0; i < 2; ++i) {
        m_pProj[i] = new QRadioButton(projTexts[i], this);
        projGroup->addButton(m_pProj[i]);
        grid->addWidget(m_pProj[i], 0, i);
        // The clicked signal is not emitted by setChecked, so filling the controls from the fields
        // does not run this handler. Ortho is index 0 and passes false; Perspctv is index 1 and
        // passes true.
        connect(m_pProj[i], &QRadioButton::clicked, this, [this] {
            UpdateData(true);
            m_pGraph->SetProjection(m_nProjection != 0);
        });
    }
    auto* rotGroup = new QButtonGroup(this);
    const QString rotTexts[4] = {tr("None"), tr("Mouse"), tr("Auto Y"), tr("Auto X")};
    for (int i = 0; i < 4; ++i) {
        m_pRot[i] = new QRadioButton(rotTexts[i], this);
        rotGroup->addButton(m_pRot[i]);
        grid->addWidget(m_pRot[i], 0, 2 + i);
        connect(m_pRot[i], &QRadioButton::clicked, this, [this] {
            UpdateData(true);
            m_pGraph->SetRotationMode(m_nRotation);
        });
    }
    grid->addWidget(new QLabel(tr("Auto speed"), this), 0, 6);
    CEditEnter* speed = edit("speed");
    grid->addWidget(speed, 0, 7);
    connect(speed, &QLineEdit::editingFinished, this, [this] {
        // The sign is reversed on the way to the graph: a speed of 3 becomes a step of -3. Input
        // that fails validation leaves the graph's step as it was.
        if (UpdateData(true)) m_pGraph->SetRotationStep(-m_fSpeed);
    });
    const QString views[4] = {tr("Default"), tr("Front"), tr("Top"), tr("Side")};
    // Each pair holds the angles about x and about y in degrees, in the order of the button texts;
    // Top is a quarter turn about x, Side one about y.
    const float angles[4][2] = {{20, -25}, {0, 0}, {90, 0}, {0, -90}};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = button(views[i], i == 0 ? "viewDefault" : i == 1 ? "viewFront" : i == 2 ? "viewTop" : "viewSide");
        grid->addWidget(b, 1, i);
        // Copied into locals so that the lambda can hold them by value; the table is gone by the
        // time a button is clicked.
        const float ax = angles[i][0], ay = angles[i][1];
        connect(b, &QPushButton::clicked, this, [this, ax, ay] { m_pGraph->SetAngles(ax, ay); });
    }
    QPushButton* avi = button(tr("Make AVI"), "makeAvi");
    grid->addWidget(avi, 1, 4);
    connect(avi, &QPushButton::clicked, this, &C3DColumnGraphDlg::OnMakeAvi);
    QPushButton* copy = button(tr("&Copy"), "copy");
    grid->addWidget(copy, 1, 5);
    connect(copy, &QPushButton::clicked, this, [this] { m_pGraph->CopyImageToClipboard(); });
    m_pBack = new CClrButton(tr("Back colour"), this);
    m_pBack->setObjectName(QStringLiteral("backColour"));
    grid->addWidget(m_pBack, 1, 6, 1, 2);
    connect(m_pBack, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() != IDOK) return;
        m_Background = dlg.GetColour();
        m_pBack->SetColour(RGB(0, 0, 0), m_Background);
        m_pGraph->SetBackgroundColour(m_Background);
    });
    QCheckBox* grey = check(tr("Greyscale"), "greyscale");
    QCheckBox* invert = check(tr("Invert colours"), "invert");
    QCheckBox* light = check(tr("Use lighting"), "lighting");
    grid->addWidget(grey, 2, 0);
    grid->addWidget(invert, 2, 1);
    grid->addWidget(light, 2, 2);
    connect(grey, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetGreyscale(m_bGreyscale);
        // Colours are fixed when the quads are built, so a change of greyscale or inversion needs
        // a rebuild. The lighting handler below does without one because lighting is applied at
        // paint time.
        UpdateGraph();
    });
    connect(invert, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetInvertColours(m_bInvert);
        UpdateGraph();
    });
    connect(light, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetLighting(m_bLighting);
    });
    grid->addWidget(new QLabel(tr("Autoscale"), this), 3, 0);
    const char* autoNames[3] = {"autoX", "autoY", "autoZ"};
    const QString axes[3] = {tr("X"), tr("Y"), tr("Z")};
    for (int a = 0; a < 3; ++a) {
        QCheckBox* c = check(axes[a], autoNames[a]);
        grid->addWidget(c, 3, 1 + a);
        connect(c, &QCheckBox::clicked, this, &C3DColumnGraphDlg::OnAutoScale);
    }
    const char* rangeNames[6] = {"xMin", "xMax", "yMin", "yMax", "zMin", "zMax"};
    for (int k = 0; k < 6; ++k) {
        CEditEnter* e = edit(rangeNames[k]);
        grid->addWidget(e, 4, k);
        connect(e, &QLineEdit::editingFinished, this, &C3DColumnGraphDlg::OnRangeEdit);
    }
    grid->addWidget(new QLabel(tr("rows"), this), 5, 0);
    grid->addWidget(edit("rows"), 5, 1);
    grid->addWidget(new QLabel(tr("cols"), this), 5, 2);
    grid->addWidget(edit("cols"), 5, 3);
    QPushButton* fresh = button(tr("New dat"), "newData");
    grid->addWidget(fresh, 5, 4);
    connect(fresh, &QPushButton::clicked, this, &C3DColumnGraphDlg::OnNewData);
    QPushButton* close = button(tr("Close"), "close");
    grid->addWidget(close, 5, 6);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

C3DColumnGraphDlg::~C3DColumnGraphDlg() = default;

CEditEnter* C3DColumnGraphDlg::Edit(const char* name) const
{
    // The object names given in the constructor are the lookup keys here and in DoDataExchange. A
    // misspelt or renamed one gives null.
    return findChild<CEditEnter*>(QLatin1String(name));
}

QCheckBox* C3DColumnGraphDlg::Check(const char* name) const
{
    return findChild<QCheckBox*>(QLatin1String(name));
}

void C3DColumnGraphDlg::SetColumns(const std::vector<C3DColumnRec>& records)
{
    m_Columns = records;
    // Marks the data as supplied even when the vector is empty, so an empty set is shown as it is
    // and not replaced by the built-in record.
    m_bDataGiven = true;
}

void C3DColumnGraphDlg::SetPalette(const COLORREF* palette)
{
    // The last colour source set wins, because each setter clears the other; OnInitDialog relies
    // on at most one being present.
    m_pPalette = palette;
    m_pHeatMap = nullptr;
}

void C3DColumnGraphDlg::SetHeatMap(const CMetalHeatScale* heatMap)
{
    m_pHeatMap = heatMap;
    m_pPalette = nullptr;
}

void C3DColumnGraphDlg::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    // When saving, the index of the checked button is stored, and v keeps its value if none is
    // checked. When loading, an index outside 0 to n - 1 is ignored, which leaves the buttons as
    // they are.
    auto radio = [pDX](QRadioButton* const* b, int n, int& v) {
        if (pDX->m_bSaveAndValidate) {
            for (int i = 0; i < n; ++i)
                if (b[i]->isChecked()) v = i;
        } else if (v >= 0 && v < n) {
            b[v]->setChecked(true);
        }
    };
    radio(m_pProj, 2, m_nProjection);
    radio(m_pRot, 4, m_nRotation);
    DDX_Text(pDX, Edit("speed"), m_fSpeed);
    // The range check follows the transfer of its own field because it tests the value just read;
    // rows and cols below are handled likewise.
    DDV_MinMaxFloat(pDX, Edit("speed"), m_fSpeed, 0.0001f, 30.0f);
    DDX_Check(pDX, Check("greyscale"), m_bGreyscale);
    DDX_Check(pDX, Check("invert"), m_bInvert);
    DDX_Check(pDX, Check("lighting"), m_bLighting);
    DDX_Check(pDX, Check("autoX"), m_bAuto[0]);
    DDX_Check(pDX, Check("autoY"), m_bAuto[1]);
    DDX_Check(pDX, Check("autoZ"), m_bAuto[2]);
    DDX_Text(pDX, Edit("xMin"), m_fXMin);
    DDX_Text(pDX, Edit("xMax"), m_fXMax);
    DDX_Text(pDX, Edit("yMin"), m_fYMin);
    DDX_Text(pDX, Edit("yMax"), m_fYMax);
    DDX_Text(pDX, Edit("zMin"), m_fZMin);
    DDX_Text(pDX, Edit("zMax"), m_fZMax);
    DDX_Text(pDX, Edit("rows"), m_nRows);
    DDV_MinMaxInt(pDX, Edit("rows"), m_nRows, 1, 1000);
    DDX_Text(pDX, Edit("cols"), m_nCols);
    DDV_MinMaxInt(pDX, Edit("cols"), m_nCols, 1, 1000);
}

bool C3DColumnGraphDlg::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    if (!m_Title.isEmpty()) setWindowTitle(m_Title);
    if (!m_pPalette && !m_pHeatMap) m_pPalette = ProgramColourMap.data();
    m_pBack->SetColour(RGB(0, 0, 0), m_Background);
    m_pGraph->SetProjection(m_nProjection != 0);
    m_pGraph->SetBackgroundColour(m_Background);
    m_pGraph->SetRotationMode(m_nRotation);
    m_pGraph->SetXLabel(m_XLabel);
    m_pGraph->SetYLabel(m_YLabel);
    m_pGraph->SetZLabel(m_ZLabel);
    m_pGraph->SetBaseValue(m_fBaseValue);
    m_pGraph->SetZMax(m_fZMax);
    m_pGraph->SetZMin(m_fZMin);
    if (m_pHeatMap) m_pGraph->SetHeatMap(m_pHeatMap);
    else m_pGraph->SetPalette(m_pPalette);
    m_pGraph->SetGreyscale(m_bGreyscale);
    m_pGraph->SetInvertColours(m_bInvert);
    // Without a SetColumns call the graph starts with this one record, which New dat can replace.
    if (!m_bDataGiven) m_Columns = {C3DColumnRec{-0.3f, -0.3f, 0.3f, 0.3f, 0.0f}};
    // The range is found before the fields are written to the controls and before the build, so
    // both the edits and the columns start with the computed limits.
    if (m_bAuto[1]) ComputeValueRange();
    // Must come before OnAutoScale, which reads the controls back; otherwise their unfilled
    // contents would replace the fields.
    UpdateData(false);
    UpdateGraph();
    m_pGraph->SetAngles(20, -25);
    // Also sets the read-only state of the limit edits to match the initial autoscale flags.
    OnAutoScale();
    return true;
}

void C3DColumnGraphDlg::ComputeValueRange()
{
    ColumnValueRange(m_Columns, m_fYMin, m_fYMax);
    // Writes all the fields to the controls, not just the two limits, so callers read the controls
    // first to keep what the user has typed. Before initialisation only the fields change.
    if (IsInitialised()) UpdateData(false);
}

void C3DColumnGraphDlg::UpdateGraph()
{
    // The limits go in ahead of BuildColumns, which uses the scale as it stands at that moment.
    m_pGraph->SetValueMax(m_fYMax);
    m_pGraph->SetValueMin(m_fYMin);
    m_pGraph->BuildColumns(m_Columns);
}

void C3DColumnGraphDlg::OnAutoScale()
{
    UpdateData(true);
    // Only the y flag leads to a new range, because y carries the column values. For all three
    // axes the flag decides whether the limit edits can be typed in.
    if (m_bAuto[1]) {
        ComputeValueRange();
        UpdateGraph();
    }
    const char* names[3][2] = {{"xMin", "xMax"}, {"yMin", "yMax"}, {"zMin", "zMax"}};
    for (int a = 0; a < 3; ++a)
        for (const char* n : names[a]) Edit(n)->setReadOnly(m_bAuto[a] != 0);
}

void C3DColumnGraphDlg::OnRangeEdit()
{
    // Rejected input stops here and the columns already built stay on show.
    if (UpdateData(true)) UpdateGraph();
}

void C3DColumnGraphDlg::OnNewData()
{
    if (!UpdateData(true)) return;
    m_Columns = ColumnDemoGrid(m_nRows, m_nCols, m_fXMax, [] { return numerics::RandomUniformFloat(); });
    // With y autoscale on, the new values set the limits before the build; with it off, the limits
    // in the edits stay in force.
    if (m_bAuto[1]) ComputeValueRange();
    UpdateGraph();
}

void C3DColumnGraphDlg::OnMakeAvi()
{
    CVideoProps dlg(this);
    if (dlg.DoModal() != IDOK) return;
    // The axis choice reaches the graph as a flag that is true only for choice 1. Cancelling the
    // properties dialog returns earlier and makes no video.
    m_pGraph->MakeRotationVideo(dlg.m_FrameRate, dlg.m_FramesPer360, dlg.m_Axis == 1);
}
