/*
 * Cuts one sweep of data around each chosen trigger event and shows the sweeps over one another or
 * averaged. A changed control first goes through Exchange, which moves the controls into the
 * members and stops the handler when an entry is refused. Settings that alter which data is needed
 * then call RetrieveData, which picks the events, fills m_Sweeps and refreshes the plot and the
 * companion windows; settings of appearance go straight to Redraw. Code that changes a member
 * itself calls UpdateData(false) so that the controls follow, and EnableControls works from the
 * members. The accessors at the end give other windows guarded access to the gathered sweeps.
 */
#include "scopes/DrawStack.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/NumberLists.h"
#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "doc/EventSK.h"
#include "export/PictureExport.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/HeatPlot.h"
#include "graphs/PaintArea.h"
#include "graphs/PhasePlane.h"
#include "graphs/TwoDRaster.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/ColourMap.h"
#include "kit/DataExchange.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/MessageBox.h"
#include "kit/NotifyNoShowAgain.h"
#include "kit/SpinButton.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "scopes/EventScopeVals.h"
#include "scopes/SweepLayer.h"
#include "view/Skelmora.h"

namespace {

const char* const kDrawStackNeedData = "You need some data for this operation!";

CEditEnter* DrawStackEdit(QWidget* parent, const char* name, int width = 70)
{
    auto* e = new CEditEnter(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(width);
    return e;
}

// Auto-default is switched off so that Enter in one of the edits does not press a button of the
// dialog.
QPushButton* DrawStackButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}   // namespace

// Just builds the window. The first gathering waits for OnInitDialog, when the members have been
// written to the controls.
CDrawStack::CDrawStack(QWidget* parent)
    : CBase2EvChanAnalRgn(SControls{false, false, true}, EAnalysisWnd::DrawStack, parent)
{
    setWindowTitle(tr("Event-Triggered Scope View"));
    setObjectName(QStringLiteral("CDrawStack"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetMinSize(QSize(100, 100));
    BuildControls();
    resize(980, 640);
}

// Deleting the companions here, and not leaving them to Qt's deletion of child widgets, matters
// because their destroyed handlers enable a button and call Redraw, which needs the members and
// the plot still alive. Deleting a companion that is not open is a delete of null and does
// nothing.
CDrawStack::~CDrawStack()
{
    // The companions are owned windows: they close with the view.
    delete m_p2DRaster.data();
    delete m_pHeatPlot.data();
    delete m_pScopeVals.data();
    FreeDataMemory();
}

// Creates the widgets first and connects them last, because the two connect methods use the
// pointers that the row builders fill in.
void CDrawStack::BuildControls()
{
    // The channel grid comes from the base class, so the label is looked up by its cell and
    // renamed only if a label is really there.
    if (auto* item = ChannelGrid()->itemAtPosition(0, 0))
        if (auto* label = qobject_cast<QLabel*>(item->widget())) label->setText(tr("Trig chan"));
    RegionCheck()->hide();   // the "Region" radio opens the region chooser

    auto* body = new QHBoxLayout;
    MainLayout()->addLayout(body, 1);
    m_pPlot = new CPaintArea(this);
    m_pPlot->setObjectName(QStringLiteral("scopePlot"));
    m_pPlot->setMinimumSize(300, 200);
    // The plot area does not know about sweeps; its paint callback leads back to DrawSweeps.
    m_pPlot->paint = [this](QPainter& dc) { DrawSweeps(dc); };
    m_pPlot->installEventFilter(this);   // the mouse (DrawStackMouse.cpp)
    // The marker is tied to the plot widget, so it can be set up only once the plot exists.
    m_NodeMarker = CXorTick(m_pPlot);
    body->addWidget(m_pPlot, 1);
    // The two time edits sit under the plot beside their drawn labels (placed by the plot's layout).
    m_pStartEdit = DrawStackEdit(m_pPlot, "startReTrig", 80);
    m_pDurEdit = DrawStackEdit(m_pPlot, "sweepDur", 80);

    auto* side = new QGridLayout;
    body->addLayout(side);
    CDlgForm form(*this, side, this);
    BuildSelectionRows(form);
    BuildAverageRows(form);
    BuildColourRows(form);
    BuildButtonRows(form);
    side->setRowStretch(form.NextRow(), 1);
    ConnectButtons();
    ConnectSettings();
}

// Which sweeps: by sequence, list or region.
void CDrawStack::BuildSelectionRows(CDlgForm& form)
{
    const char* selNames[3] = {"selSequence", "selList", "selRegion"};
    const QString selText[3] = {tr("Sequence"), tr("List"), tr("Region")};
    auto* selRow = new QHBoxLayout;
    // The selection and the colour radios are two separate groups.
    auto* selGroup = new QButtonGroup(this);
    // The index i is the selection mode itself: 0 sequence, 1 list, 2 region. OnSelMode stores it
    // and RetrieveData switches on it, so the order of the names must not change.
    for (int i = 0; i < 3; ++i) {
        m_pSelRadio[i] = new QRadioButton(selText[i], this);
        selGroup->addButton(m_pSelRadio[i]);
        m_pSelRadio[i]->setObjectName(QLatin1String(selNames[i]));
        selRow->addWidget(m_pSelRadio[i]);
        connect(m_pSelRadio[i], &QRadioButton::clicked, this, [this, i] { OnSelMode(i); });
    }
    form.Span(selRow, 0, 3);
    m_pStartSweepEdit = DrawStackEdit(this, "startSweep");
    m_pCountEdit = DrawStackEdit(this, "sweepCount");
    m_pNthEdit = DrawStackEdit(this, "everyNth");
    // The labels are kept in members because ShowSweepSelectionControls hides them together with
    // their edits when another mode is chosen.
    m_pSeqLabels[0] = new QLabel(tr("Start at sweep number"), this);
    m_pSeqLabels[1] = new QLabel(tr("Count (-1 = to end)"), this);
    m_pSeqLabels[2] = new QLabel(tr("Show every nth"), this);
    form.Row({{nullptr, m_pSeqLabels[0], nullptr, {}, 2}, {nullptr, m_pStartSweepEdit}})
        .Row({{nullptr, m_pSeqLabels[1], nullptr, {}, 2}, {nullptr, m_pCountEdit}})
        .Row({{nullptr, m_pSeqLabels[2], nullptr, {}, 2}, {nullptr, m_pNthEdit}});
    m_pListLabel = new QLabel(tr("Event numbers"), this);
    m_pListEdit = DrawStackEdit(this, "sweepList", 200);
    form.Row({{nullptr, m_pListLabel}, {nullptr, m_pListEdit, nullptr, {}, 2}});
}

// The highlighted sweep, the node grid, the alignment and the average with its spreads, each
// setting's colour beside it.
void CDrawStack::BuildAverageRows(CDlgForm& form)
{
    m_pHighlightEdit = DrawStackEdit(this, "highlightSweep");
    auto* highlightLabel = new QLabel(tr("Highlight sweep"), this);
    m_pGoTo = DrawStackButton(this, tr("Go to"), "goTo");
    m_pDel = DrawStackButton(this, tr("Del"), "del");
    m_pHighlightTags = new QCheckBox(tr("Highlight tags"), this);
    // The "Col" buttons sit in a fourth column beside their settings.
    auto colButton = [this](const char* name, COLORREF colour) {
        auto* b = new CClrButton(tr("Col"), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMaximumWidth(40);
        b->SetColour(0x000000, colour);
        return b;
    };
    // Each button starts with the colour held in its member. ConnectButtons pairs the same button
    // with the same member, so a new colour needs an entry in both places.
    m_pColHighlight = colButton("colHighlight", m_crHighlight);
    m_pColTagged = colButton("colTagged", m_crTagged);
    m_pColRaw = colButton("colRaw", m_crRawBehindAvg);
    m_pColSD = colButton("colSD", m_crSD);
    m_pColPlusMinus = colButton("colPlusMinus", m_crPlusMinusAvg);
    m_pColT1 = colButton("colT1", m_crT1);
    m_pColT2 = colButton("colT2", m_crT2);
    form.Row({{nullptr, highlightLabel, nullptr, {}, 2}, {nullptr, m_pHighlightEdit}, {nullptr, m_pColHighlight}})
        .Row({{nullptr, m_pGoTo}, {nullptr, m_pDel}, {nullptr, m_pHighlightTags}, {nullptr, m_pColTagged}});
    m_pNodeGrid = new QCheckBox(tr("Show node grid"), this);
    form.Row({{nullptr, m_pNodeGrid, nullptr, {}, 3}});
    m_pAlign = new QCheckBox(tr("Align"), this);
    m_pAlignDurEdit = DrawStackEdit(this, "alignDur");
    form.Row({{nullptr, m_pAlign}, {"avg", m_pAlignDurEdit}});
    m_pAvg = new QCheckBox(tr("Avg"), this);
    m_pAvg->setObjectName(QStringLiteral("average"));
    m_pRaw = new QCheckBox(tr("raw"), this);
    m_pSD = new QCheckBox(tr("s.d."), this);
    m_pSD->setObjectName(QStringLiteral("showSD"));
    form.Row({{nullptr, m_pAvg}, {nullptr, m_pRaw}, {nullptr, m_pSD}, {nullptr, m_pColRaw}});
    m_pSDMultLabel = new QLabel(tr("s.d. mult"), this);
    m_pSDMultEdit = DrawStackEdit(this, "sdMult");
    form.Row({{nullptr, m_pSDMultLabel, nullptr, {}, 2}, {nullptr, m_pSDMultEdit}, {nullptr, m_pColSD}});
    m_pPlusMinus = new QCheckBox(tr("+/- avg"), this);
    m_pPlusMinus->setObjectName(QStringLiteral("plusMinus"));
    m_pAlignPlusMinus = new QCheckBox(tr("align"), this);
    form.Row({{nullptr, m_pPlusMinus, nullptr, {}, 2}, {nullptr, m_pAlignPlusMinus}, {nullptr, m_pColPlusMinus}});
}

// The sweep colours, the two time marks and the count of sweeps shown.
void CDrawStack::BuildColourRows(CDlgForm& form)
{
    form.Span(new QLabel(tr("Sweep Colours"), this), 0, 3);
    const QString colText[3] = {tr("from Trace"), tr("from Sequence"), tr("from Events")};
    auto* colRow = new QHBoxLayout;
    auto* colGroup = new QButtonGroup(this);
    // The index is the colour mode: 0 from the trace, 1 from the sequence, 2 from the events.
    // EnableControls tests these numbers.
    for (int i = 0; i < 3; ++i) {
        m_pColourRadio[i] = new QRadioButton(colText[i], this);
        colGroup->addButton(m_pColourRadio[i]);
        m_pColourRadio[i]->setObjectName(QStringLiteral("colour%1").arg(i));
        colRow->addWidget(m_pColourRadio[i]);
        // The colour mode is not part of DoDataExchange, so the click stores it directly. The
        // sweeps themselves stay the same, so a redraw is enough.
        connect(m_pColourRadio[i], &QRadioButton::clicked, this, [this, i] {
            m_ColourMode = i;
            EnableControls();
            Redraw();
        });
    }
    m_pSeqMap = DrawStackButton(this, tr("Seq map"), "seqMap");
    m_pLayering = DrawStackButton(this, tr("Layering"), "layering");
    form.Beside(colRow, 0, 3, 1).RowAt(3, {{nullptr, m_pSeqMap}, {nullptr, m_pLayering}});
    m_pShowT1 = new QCheckBox(tr("Show T1"), this);
    m_pShowT2 = new QCheckBox(tr("Show T2"), this);
    m_pShowT1->setObjectName(QStringLiteral("showT1"));
    m_pShowT2->setObjectName(QStringLiteral("showT2"));
    m_pT1Edit = DrawStackEdit(this, "t1");
    m_pT2Edit = DrawStackEdit(this, "t2");
    form.Row({{nullptr, m_pShowT1}, {"T (re disp)", m_pT1Edit}, {nullptr, m_pColT1}})
        .Row({{nullptr, m_pShowT2, nullptr, {}, 2}, {nullptr, m_pT2Edit}, {nullptr, m_pColT2}});
    m_pNVisible = new QLineEdit(this);
    m_pNVisible->setObjectName(QStringLiteral("nVisible"));
    m_pNVisible->setReadOnly(true);
    m_pNVisible->setMaximumWidth(70);
    form.Row({{nullptr, new QLabel(tr("n visible"), this), nullptr, {}, 2}, {nullptr, m_pNVisible}});
}

// The display's zoom and shift, the companion windows, copy, save and measure.
void CDrawStack::BuildButtonRows(CDlgForm& form)
{
    const QString zoomText[4] = {QStringLiteral("<"), QStringLiteral("><"), QStringLiteral("<>"), QStringLiteral(">")};
    const char* zoomNames[4] = {"shiftEarlier", "compress", "expand", "shiftLater"};
    auto* zoomRow = new QHBoxLayout;
    // The positions in m_pZoom have fixed meanings, which ConnectButtons and the tooltips rely on:
    // 0 earlier, 1 compress, 2 expand, 3 later.
    for (int i = 0; i < 4; ++i) {
        m_pZoom[i] = DrawStackButton(this, zoomText[i], zoomNames[i]);
        m_pZoom[i]->setMaximumWidth(36);
        zoomRow->addWidget(m_pZoom[i]);
    }
    form.Span(zoomRow, 0, 3);
    m_pEvEqDisp = DrawStackButton(this, tr("Ev = Disp"), "evEqualsDisp");
    m_pDispEqEv = DrawStackButton(this, tr("Disp = Ev(1)"), "dispEqualsEv");
    form.Row({{nullptr, m_pEvEqDisp}, {nullptr, m_pDispEqEv, nullptr, {}, 2}});
    m_pRasterBtn = DrawStackButton(this, tr("2D raster"), "raster2D");
    m_pHeatBtn = DrawStackButton(this, tr("'Heat' plot"), "heatPlot");
    form.Row({{nullptr, m_pRasterBtn}, {nullptr, m_pHeatBtn, nullptr, {}, 2}});
    m_pPhaseBtn = DrawStackButton(this, tr("dY/dt v Y"), "phasePlane");
    m_pCopy = new CGraphCopyButton(this);
    m_pCopy->setObjectName(QStringLiteral("copy"));
    form.Row({{nullptr, m_pCopy}, {nullptr, m_pPhaseBtn, nullptr, {}, 2}});
    m_pSaveAvg = DrawStackButton(this, tr("Save avg"), "saveAvg");
    m_pSaveHiDef = DrawStackButton(this, tr("Save Hi-Def"), "saveHiDef");
    form.Row({{nullptr, m_pSaveAvg}, {nullptr, m_pSaveHiDef, nullptr, {}, 2}});
    m_pMeasureBtn = DrawStackButton(this, tr("Measure"), "measure");
    m_p3DBtn = DrawStackButton(this, tr("3D"), "view3D");
    form.Row({{nullptr, m_pMeasureBtn}, {nullptr, m_p3DBtn, nullptr, {}, 2}});
    m_pClickHint = new QLabel(tr("Click display to centre nearest event and highlight sweep"), this);
    m_pClickHint->setObjectName(QStringLiteral("clickHint"));
    form.Span(m_pClickHint, 0, 4);
    auto* measureHint = new QLabel(tr("Right-click to measure at mouse"), this);
    measureHint->setObjectName(QStringLiteral("measureHint"));
    form.Span(measureHint, 0, 3);
    m_pScaleBarsBtn = DrawStackButton(this, tr("Scale bars"), "scaleBars");
    m_pSetSizeBtn = DrawStackButton(this, tr("Set size"), "setSize");
    m_pZoomBandBtn = DrawStackButton(this, tr("Zoom"), "zoomBand");
    form.Row({{nullptr, m_pScaleBarsBtn}, {nullptr, m_pSetSizeBtn}, {nullptr, m_pZoomBandBtn}});
    m_pGapNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    // Hidden until RetrieveData meets a document with gaps; each gathering decides afresh.
    m_pGapNote->hide();
    form.Span(m_pGapNote, 0, 3);
}

void CDrawStack::ConnectButtons()
{
    connect(m_pLayering, &QPushButton::clicked, this, &CDrawStack::OnLayering);
    connect(m_pPhaseBtn, &QPushButton::clicked, this, &CDrawStack::OnPhasePlane);
    connect(m_pMeasureBtn, &QPushButton::clicked, this, &CDrawStack::OnMeasure);
    connect(m_p3DBtn, &QPushButton::clicked, this, &CDrawStack::On3D);
    connect(m_pScaleBarsBtn, &QPushButton::clicked, this, &CDrawStack::OnScaleBars);
    connect(m_pSetSizeBtn, &QPushButton::clicked, this, &CDrawStack::OnSetSize);
    connect(m_pZoomBandBtn, &QPushButton::clicked, this, &CDrawStack::OnZoomBand);
    connect(m_pSaveAvg, &QPushButton::clicked, this, &CDrawStack::OnSaveAverage);
    connect(m_pSaveHiDef, &QPushButton::clicked, this, &CDrawStack::OnSaveHiDef);
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, &CDrawStack::OnCopyMenu);
    connect(m_pZoom[0], &QPushButton::clicked, this, [this] { OnShiftStart(-1); });
    connect(m_pZoom[1], &QPushButton::clicked, this, [this] { OnScaleDuration(false); });
    connect(m_pZoom[2], &QPushButton::clicked, this, [this] { OnScaleDuration(true); });
    connect(m_pZoom[3], &QPushButton::clicked, this, [this] { OnShiftStart(1); });
    connect(m_pEvEqDisp, &QPushButton::clicked, this, &CDrawStack::OnEvEqualsDisp);
    connect(m_pDispEqEv, &QPushButton::clicked, this, &CDrawStack::OnDispEqualsEv);
    connect(m_pGoTo, &QPushButton::clicked, this, &CDrawStack::OnGoToHighlighted);
    connect(m_pSeqMap, &QPushButton::clicked, this, &CDrawStack::OnSequenceMap);
    const std::pair<CClrButton*, COLORREF*> colours[] = {
        {m_pColHighlight, &m_crHighlight}, {m_pColTagged, &m_crTagged},       {m_pColRaw, &m_crRawBehindAvg},
        {m_pColSD, &m_crSD},               {m_pColPlusMinus, &m_crPlusMinusAvg}, {m_pColT1, &m_crT1},
        {m_pColT2, &m_crT2}};
    // Structured bindings are copied into named captures b and c. The captured pointer leads to a
    // colour member of this window, so OnColourButton changes the member itself.
    for (const auto& [button, colour] : colours)
        connect(button, &QPushButton::clicked, this, [this, b = button, c = colour] { OnColourButton(b, *c); });
    connect(m_pDel, &QPushButton::clicked, this, &CDrawStack::OnDeleteHighlighted);
    connect(m_pRasterBtn, &QPushButton::clicked, this, &CDrawStack::On2DRaster);
    connect(m_pHeatBtn, &QPushButton::clicked, this, &CDrawStack::OnHeatPlot);
    connect(m_pDurEdit, &CEditEnter::KillFocus, this, [this] { OnKillFocusDuration(); });
    connect(m_pStartEdit, &CEditEnter::KillFocus, this, [this] { OnKillFocusStart(); });
}

void CDrawStack::ConnectSettings()
{
    // Edits and boxes that gather again when their value changed.
    auto regather = [this](auto getter) {
        // The value is read before Exchange overwrites the member, then compared with the new one.
        // Leaving an edit that still says 5 therefore gathers nothing, and neither does a refused
        // entry.
        return [this, getter] {
            const auto before = getter();
            if (Exchange() && getter() != before) RetrieveData();
        };
    };
    connect(m_pStartSweepEdit, &CEditEnter::KillFocus, this, regather([this] { return m_StartSweep; }));
    // The two spins step the start and highlight numbers within the channel's events (positions of
    // 16 bits: larger numbers only through the edits).
    auto* startSpin = new CSpinButton(m_pStartSweepEdit);
    startSpin->setObjectName(QStringLiteral("startSpin"));
    auto* highlightSpin = new CSpinButton(m_pHighlightEdit);
    highlightSpin->setObjectName(QStringLiteral("highlightSpin"));
    highlightSpin->SetAccel({{0, 1}});
    // std::clamp needs an upper limit not below the lower one, hence the max with 1 when the
    // channel has no events. With 12 events, stepping up from 12 gives 12 again, and the callers
    // take an unchanged number as nothing to do.
    const auto spinPos = [this](int value, int delta, int lowest) {
        return std::clamp(value + delta, lowest, std::min(65535, std::max(m_nEvents1, 1)));
    };
    // The lowest start is 1, as sweep numbers are one-based. The new number is written to the edit
    // before RetrieveData, which reads the edits again and would otherwise bring back the old one.
    connect(startSpin, &CSpinButton::DeltaPos, this, [this, spinPos](int delta) {
        if (!Exchange()) return;
        const int pos = spinPos(m_StartSweep, delta, 1);
        if (pos == m_StartSweep) return;
        m_StartSweep = pos;
        UpdateData(false);
        RetrieveData();
    });
    // Here 0 is allowed and means no highlight. The gathered sweeps do not depend on this number,
    // so just the highlighted sweep is loaded, without a new gathering.
    connect(highlightSpin, &CSpinButton::DeltaPos, this, [this, spinPos](int delta) {
        if (!Exchange()) return;
        const int pos = spinPos(m_HighlightSweep, delta, 0);
        if (pos == m_HighlightSweep) return;
        m_HighlightSweep = pos;
        UpdateData(false);
        EnableControls();
        LoadHighlightSweep();
        Redraw();
    });
    connect(m_pCountEdit, &CEditEnter::KillFocus, this, regather([this] { return m_SweepCount; }));
    connect(m_pNthEdit, &CEditEnter::KillFocus, this, regather([this] { return m_EveryNth; }));
    connect(m_pListEdit, &CEditEnter::KillFocus, this, regather([this] { return m_SweepList; }));
    connect(m_pHighlightEdit, &CEditEnter::KillFocus, this, [this] {
        if (!Exchange()) return;
        EnableControls();
        LoadHighlightSweep();
        Redraw();
    });
    // Edits and boxes that only redraw.
    for (CEditEnter* e : {m_pAlignDurEdit, m_pSDMultEdit, m_pT1Edit, m_pT2Edit})
        connect(e, &CEditEnter::KillFocus, this, [this] {
            if (!Exchange()) return;
            Redraw();
            // The measure window has its own copy of the figures on screen, so it is told as well;
            // the pointer is null while that window is closed.
            if (m_pScopeVals) m_pScopeVals->ShowValues();
        });
    for (QCheckBox* c : {m_pHighlightTags, m_pNodeGrid, m_pAlign, m_pRaw, m_pSD, m_pAlignPlusMinus, m_pShowT1, m_pShowT2})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!Exchange()) return;
            EnableControls();
            Redraw();
        });
    connect(m_pAvg, &QCheckBox::clicked, this, [this] {
        if (!Exchange()) return;
        // Raw, s.d., +/- average and its alignment have a meaning only beside an average, so they
        // are cleared with it. UpdateData(false) then unticks their boxes, which EnableControls
        // disables.
        if (!m_bAverage) m_bShowRaw = m_bShowSD = m_bPlusMinusAvg = m_bAlignPlusMinus = 0;
        UpdateData(false);
        EnableControls();
        Redraw();
        if (m_pScopeVals) m_pScopeVals->SetAverageMode(m_bAverage != 0);
    });
    connect(m_pPlusMinus, &QCheckBox::clicked, this, [this] {
        if (!Exchange()) return;
        // The alignment belongs to the +/- average and goes off with it.
        if (!m_bPlusMinusAvg) m_bAlignPlusMinus = 0;
        UpdateData(false);
        EnableControls();
        Redraw();
    });
}

// Adds the tooltips, brings the controls into their starting state and gathers for the first time.
bool CDrawStack::OnInitDialog()
{
    CBase2EvChanAnalRgn::OnInitDialog();
    AddToolTip(m_pDurEdit, tr("Enter display duration."));
    AddToolTip(m_pStartEdit, tr("Enter start time of display relative to trigger event start time. Can be +ve or -ve."));
    AddToolTip(m_pEvEqDisp, tr("Make all trigger events have same duration as display."));
    AddToolTip(m_pDispEqEv,
               tr("Make the display match events. Start time is 0, duration is set to duration of first event."));
    AddToolTip(m_pStartSweepEdit, tr("Enter ID number of first event to trigger off."));
    AddToolTip(m_pCountEdit, tr("Enter count of events to trigger off (-1 for all events from start ID number to last "
                                "event)."));
    AddToolTip(m_pHighlightEdit, tr("Set to number greater than 0 to highlight data triggered by event of that ID number. "
                                    "Use to rapidly scan through events looking for trends, or to compare individual "
                                    "events to average."));
    AddToolTip(m_pHighlightTags, tr("Select to highlight tagged events in the display"));
    AddToolTip(m_pGoTo, tr("Centre the highlighted event in the main display"));
    AddToolTip(m_pDel, tr("Delete the highlighted event"));
    const QString cursorTip = tr("Select to show vertical datum line on display. This can be dragged by the mouse, or set "
                                 "using the <b>Rel time</b> data box.");
    AddToolTip(m_pShowT1, cursorTip);
    AddToolTip(m_pShowT2, cursorTip);
    const QString cursorEditTip = tr("Shows time location (ms) of the vertical cursor (relative to start of event, not "
                                     "start display). You can also set position of cursor by entering values into this "
                                     "box.");
    AddToolTip(m_pT1Edit, cursorEditTip);
    AddToolTip(m_pT2Edit, cursorEditTip);
    AddToolTip(m_pAvg, tr("Show averaged data. Average only includes events which would be drawn on screen in "
                          "non-average mode."));
    AddToolTip(m_pRaw, tr("Show raw data as well as averaged data. "));
    AddToolTip(m_pSD, tr("Show s.d. limits on either side of averaged data. S.d. multiple set by user."));
    AddToolTip(m_pSDMultEdit, tr("Set s.d. multiple for limits shown on either side of average."));
    AddToolTip(m_pPlusMinus, tr("Average with alternate sweeps inverted to show underlying residual noise. Should tend to "
                                "zero flatline with a high enough sweep count"));
    AddToolTip(m_pAlignPlusMinus, tr("Align start of +/- average with start of average to help comparison"));
    AddToolTip(m_pAlign, tr("Align data so that all waveforms originate from the same vertical location at start of "
                            "display. Location determined by first event displayed."));
    AddToolTip(m_pAlignDurEdit, tr("Align on initial values averaged over this time."));
    AddToolTip(m_pNodeGrid, tr("Show vertical lines at x-axis positions of node points. When clicking screen to centre "
                               "event in main display, always click on node point rather than line segment between "
                               "nodes."));
    AddToolTip(m_pNthEdit, tr("Show/average every nth trace, where n is number in this box."));
    AddToolTip(m_pColourRadio[0], tr("Colour sweeps according to the colour of their trace in the main view."));
    AddToolTip(m_pColourRadio[1], tr("Colour sweeps according to the position of the corresponding event in the overall "
                                     "sequence of events."));
    AddToolTip(m_pColourRadio[2], tr("Colour sweeps according to the colour of the event triggering the sweep."));
    AddToolTip(m_pSelRadio[0], tr("Show a sequence of sweeps defined by start, count and nth."));
    AddToolTip(m_pSelRadio[1], tr("Show sweeps with IDs explicitly listed."));
    AddToolTip(m_pSelRadio[2], tr("Show pop-up dialog to select analysis region(s)."));
    AddToolTip(m_pListEdit, tr("Set the ID numbers of events to trigger off. Hyphenate for range, space to separate."));
    AddToolTip(m_pZoom[0], tr("Shift start time earlier by half the duration."));
    AddToolTip(m_pZoom[3], tr("Shift start time later by half the duration."));
    AddToolTip(m_pZoom[2], tr("Expand the display by halving the duration."));
    AddToolTip(m_pZoom[1], tr("Compress the display by doubling the duration."));
    AddToolTip(m_pRasterBtn, tr("Show 2D raster intensity map of sweeps."));
    AddToolTip(m_pHeatBtn, tr("Show density ('heat') plot of sweeps."));
    AddToolTip(m_pPhaseBtn, tr("Show plot of dY/dt against Y (phase-plane) of sweeps."));
    AddToolTip(m_pLayering, tr("Chose the layer order in which events grouped by colour are displayed."));
    AddToolTip(m_pSeqMap, tr("Edit the map which determines the colour corresponding to the sequence position."));
    AddToolTip(m_pColHighlight, tr("Shows highlight colour. Click to change."));
    AddToolTip(m_pColTagged, tr("Shows colour of tagged events. Click to change."));
    AddToolTip(m_pColRaw, tr("Shows colour of raw traces when displayed with averaged trace. Click to change."));
    AddToolTip(m_pColSD, tr("Shows colour of confidence limits when displayed with averaged trace. Click to change."));
    AddToolTip(m_pColT1, tr("Shows colour of cursor 1. Click to change."));
    AddToolTip(m_pColT2, tr("Shows colour of cursor 2. Click to change."));
    AddToolTip(m_pSaveAvg, tr("Save average waveform of the displayed events as Skelmora skmr-dat file. Only available "
                              "when <b>Average</b> mode selected"));
    AddToolTip(m_pSaveHiDef, tr("Save display in high-definition graphics format (EPS or SVG)."));
    AddToolTip(m_pMeasureBtn,
               tr("Show pop-up dialog with values of nearest data node to position of mouse on Scope display."));
    AddToolTip(m_p3DBtn, tr("Show sweeps in 3D with the Z axis time."));
    AddToolTip(m_pScaleBarsBtn, tr("Insert scale bars (for Hi-Def output)."));
    AddToolTip(m_pSetSizeBtn, tr("Explicitly set the size of the display for consistency with Copy/Save."));
    AddToolTip(m_pZoomBandBtn, tr("Drag the mouse horizontally to zoom the scope display timebase."));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    // The radios are outside DoDataExchange and so are set by hand. setChecked does not emit
    // clicked, so neither OnSelMode nor the colour handler runs here.
    m_pSelRadio[0]->setChecked(true);
    m_pColourRadio[0]->setChecked(true);
    // The members must reach the controls before RetrieveData, whose first step is to read the
    // controls back; blank edits would otherwise stand in for the starting values.
    UpdateData(false);
    ShowSweepSelectionControls();
    EnableControls();
    RetrieveData();
    return true;
}

// One list serves both directions: UpdateData(true) reads the controls into the members and
// UpdateData(false) writes them back. Each range check follows the transfer of its own value, and
// a value out of range makes Exchange return false.
void CDrawStack::DoDataExchange(CDataExchange* pDX)
{
    CBase2EvChanAnalRgn::DoDataExchange(pDX);
    DDX_Text(pDX, m_pDurEdit, m_SweepDur);
    DDV_MinMaxFloat(pDX, m_pDurEdit, m_SweepDur, 0.0001f, 1.0e12f);
    DDX_Text(pDX, m_pStartEdit, m_StartReTrig);
    DDX_Text(pDX, m_pStartSweepEdit, m_StartSweep);
    DDV_MinMaxInt(pDX, m_pStartSweepEdit, m_StartSweep, 1, 999999999);
    DDX_Text(pDX, m_pCountEdit, m_SweepCount);
    // -1 is a valid count and means up to the last event.
    DDV_MinMaxInt(pDX, m_pCountEdit, m_SweepCount, -1, 999999999);
    DDX_Text(pDX, m_pNthEdit, m_EveryNth);
    DDV_MinMaxInt(pDX, m_pNthEdit, m_EveryNth, 1, 2147483647);
    DDX_Text(pDX, m_pListEdit, m_SweepList);
    DDX_Text(pDX, m_pHighlightEdit, m_HighlightSweep);
    // 0 is a valid highlight number and means none; event numbers start at 1.
    DDV_MinMaxInt(pDX, m_pHighlightEdit, m_HighlightSweep, 0, 2147483647);
    DDX_Check(pDX, m_pHighlightTags, m_bHighlightTags);
    DDX_Check(pDX, m_pNodeGrid, m_bShowNodeGrid);
    DDX_Check(pDX, m_pAlign, m_bAlign);
    DDX_Text(pDX, m_pAlignDurEdit, m_AlignDur);
    DDV_MinMaxFloat(pDX, m_pAlignDurEdit, m_AlignDur, 0.0f, 1.0e12f);
    DDX_Check(pDX, m_pAvg, m_bAverage);
    DDX_Check(pDX, m_pRaw, m_bShowRaw);
    DDX_Check(pDX, m_pSD, m_bShowSD);
    DDX_Text(pDX, m_pSDMultEdit, m_SDMult);
    DDV_MinMaxFloat(pDX, m_pSDMultEdit, m_SDMult, 0.0f, 99999.0f);
    DDX_Check(pDX, m_pPlusMinus, m_bPlusMinusAvg);
    DDX_Check(pDX, m_pAlignPlusMinus, m_bAlignPlusMinus);
    DDX_Check(pDX, m_pShowT1, m_bShowT1);
    DDX_Check(pDX, m_pShowT2, m_bShowT2);
    DDX_FloatDigits(pDX, m_pT1Edit, m_T1, 2);
    DDX_FloatDigits(pDX, m_pT2Edit, m_T2, 2);
}

// Callers must stop when the result is false, since an entry was refused and the members may not
// match what the edits show.
bool CDrawStack::Exchange()
{
    return UpdateData(true);
}

// Works out the state of the controls from the members, not from the boxes, so it has to come
// after Exchange or after a member was set by code.
void CDrawStack::EnableControls()
{
    const bool haveView = m_pView != nullptr;
    const bool events = haveView && m_nEvents1 > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_pStartEdit, m_pDurEdit, m_pZoom[0], m_pZoom[1], m_pZoom[2],
                                                      m_pZoom[3], m_pPhaseBtn, m_pSaveHiDef})
        w->setEnabled(haveView);
    // Without trigger events there is no sweep to highlight or measure.
    m_pHighlightEdit->setEnabled(events);
    // An average can be saved unless the sweeps are coloured by their events, mode 2.
    m_pSaveAvg->setEnabled(haveView && m_bAverage && m_ColourMode != 2);
    m_pEvEqDisp->setEnabled(events);
    m_pDispEqEv->setEnabled(events);
    // The event count is not tested here; RetrieveData sets a highlight number beyond the count
    // back to 0.
    const bool hl = haveView && m_HighlightSweep >= 1;
    m_pGoTo->setEnabled(hl);
    m_pDel->setEnabled(hl);
    const bool avg = m_bAverage != 0;
    // Alignment and averaging exclude each other: while one is ticked, the box of the other is
    // disabled.
    m_pAlign->setEnabled(!avg);
    m_pAlignDurEdit->setEnabled(!avg && m_bAlign);
    m_pAvg->setEnabled(!m_bAlign);
    for (QRadioButton* r : m_pColourRadio) r->setEnabled(!avg);
    m_pRaw->setEnabled(avg);
    m_pSD->setEnabled(avg);
    m_pPlusMinus->setEnabled(avg);
    m_pAlignPlusMinus->setEnabled(avg && m_bPlusMinusAvg);
    m_pSDMultEdit->setEnabled(avg && m_bShowSD);
    m_pSDMultLabel->setEnabled(avg && m_bShowSD);
    m_pT1Edit->setEnabled(m_bShowT1);
    m_pT2Edit->setEnabled(m_bShowT2);
    m_pSeqMap->setEnabled(!avg && m_ColourMode == 1);
    // Layering concerns groups of colours, so it is offered for the sequence and event colours but
    // not for trace colours.
    m_pLayering->setEnabled(!avg && m_ColourMode != 0);
    m_pColHighlight->setEnabled(hl);
    m_pColTagged->setEnabled(m_bHighlightTags);
    m_pColRaw->setEnabled(avg && m_bShowRaw);
    m_pColSD->setEnabled(avg && m_bShowSD && m_ColourMode != 2);
    m_pColPlusMinus->setEnabled(avg && m_bPlusMinusAvg);
    m_pColT1->setEnabled(m_bShowT1);
    m_pColT2->setEnabled(m_bShowT2);
    // The companion pointers clear themselves when their windows are destroyed, so testing them
    // tells whether a window is open.
    m_pRasterBtn->setEnabled(!m_p2DRaster);
    m_pHeatBtn->setEnabled(!m_pHeatPlot);
    m_pMeasureBtn->setEnabled(events && !m_pScopeVals);
    // A click picks a sweep only when it neither averages nor moves a time cursor.
    m_pClickHint->setEnabled(!m_bAverage && !m_bShowT1 && !m_bShowT2);
    m_p3DBtn->setEnabled(haveView);
}

// In region mode both sets of edits are hidden, as the region chooser is a window of its own.
void CDrawStack::ShowSweepSelectionControls()
{
    const bool seq = m_SweepSelMode == 0, list = m_SweepSelMode == 1;
    for (QWidget* w : m_pSeqLabels) w->setVisible(seq);
    for (QWidget* w : {static_cast<QWidget*>(m_pStartSweepEdit), static_cast<QWidget*>(m_pCountEdit),
                       static_cast<QWidget*>(m_pNthEdit)})
        w->setVisible(seq);
    m_pListEdit->setVisible(list);
    m_pListLabel->setVisible(list);
}

// The sweeps and the two objects kept beside them are dropped together, so that a later paint or
// click cannot work from an earlier gathering. The event list is not touched; RetrieveData clears
// it itself.
void CDrawStack::FreeDataMemory()
{
    m_Sweeps.Clear();
    m_pSweepLayer.reset();
    m_pHitBounds.reset();
}

// Schedules a paint and does not draw at once, so several calls in a row cost one paint.
void CDrawStack::Redraw()
{
    m_NodeMarker.Move(-1, 0);   // the sweeps it marked may be gone
    m_pPlot->update();
}

// The companions read the sweeps through this window, so they must be told after a gathering and
// not before it. A companion that is not open is skipped.
void CDrawStack::RefreshCompanions()
{
    if (m_p2DRaster) m_p2DRaster->RefreshData();
    if (m_pHeatPlot) m_pHeatPlot->RefreshData();
}

// Reads the controls, drops the old sweeps, brings the numbers into the channel's range, picks the
// trigger events for the current mode and gathers a sweep for each. The early exits after the old
// data is freed still redraw and refresh the companions, so that no window keeps showing sweeps
// that are gone.
void CDrawStack::RetrieveData()
{
    // The flag stops a second entry while a gathering runs. The message boxes opened below let
    // other handlers run, and many of those end in RetrieveData.
    if (!IsInitialised() || m_bInRetrieve) return;
    m_pGapNote->hide();
    // Comes before the old data is freed, so a refused entry leaves the present sweeps in place.
    if (!Exchange()) return;
    // Lowers the flag on whichever return is taken. The assignment in its initialiser both raises
    // the flag and yields the reference that the guard keeps.
    struct SGuard {
        bool& flag;
        ~SGuard() { flag = false; }
    } guard{m_bInRetrieve = true};
    FreeDataMemory();
    m_SweepEvents.clear();
    m_pDoc = GetViewDoc();
    CBase2EvChanAnalRgn::RetrieveData();   // the channel's count and parent trace
    EnableControls();
    if (!m_pView || !m_pDoc) {
        m_pNVisible->clear();
        if (CAnalysisRgn* region = RegionDlg()) region->SetDataCount(0);
        Redraw();
        RefreshCompanions();
        return;
    }
    if (m_pDoc->HasGaps()) m_pGapNote->show();
    const int n = m_nEvents1;
    // Numbers left over from a longer channel are reset: with 20 events, a start of 50 becomes 1
    // and a highlight of 50 becomes 0. They are then written back to the edits.
    if (n < m_StartSweep) m_StartSweep = 1;
    if (n < m_HighlightSweep) m_HighlightSweep = 0;
    UpdateData(false);
    EnableControls();
    const int chan = GetChan1();
    if (n == 0 || chan < 0) {
        // Nothing to gather: the region's count says so rather than keep an earlier recording's.
        if (CAnalysisRgn* region = RegionDlg()) region->SetDataCount(0);
        Redraw();
        RefreshCompanions();
        return;
    }
    switch (m_SweepSelMode) {
    case 0:
        m_SweepEvents = SelectSequenceSweeps(n, m_StartSweep, m_SweepCount, m_EveryNth);
        break;
    case 1:
        // A list that cannot be parsed for the numbers 1 to n leaves an empty event list and an
        // empty plot.
        if (!ParseSortedNumberList(m_SweepEvents, m_SweepList.toStdString(), 1, n, true)) {
            m_SweepEvents.clear();
            Redraw();
            RefreshCompanions();
            return;
        }
        break;
    default:
        // Region mode without an open chooser has no regions to gather from, so the plot stays
        // empty.
        if (!RegionDlg()) {
            Redraw();
            RefreshCompanions();
            return;
        }
        GatherRegionEvents();
        m_SweepEvents = EvIdx1();
        break;
    }
    if (!m_SweepEvents.empty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const double dt = m_pDoc->GetSampleInterval();
        // The duration and the start offset are turned from time into samples here, so the
        // gathering itself works in whole samples.
        const bool ok = m_Sweeps.Gather(*m_pDoc, chan, m_SweepEvents, ScopeSweepSamples(m_SweepDur, dt),
                                        ScopeSweepOffset(m_StartReTrig, dt));
        // Restored before the result is looked at, so that the message below does not appear under
        // the wait cursor.
        QApplication::restoreOverrideCursor();
        if (!ok) {
            // Too little memory for these sweeps: one sweep of the sequence instead. When even that
            // one cannot be had, the view stays empty rather than asking again and again.
            FreeDataMemory();
            AfxMessageBox(tr("Unable to allocate enough memory to draw event stack. Resetting to minimal draw."),
                          MB_ICONEXCLAMATION, QString(), this);
            // This test ends the retrying. If a list of 500 events fails, the settings change to
            // sequence mode with a count of 1 and the gathering is tried again; should that fail
            // too, the method comes here and stops with an empty plot.
            if (m_SweepSelMode == 0 && m_SweepCount == 1) {
                m_SweepEvents.clear();
                Redraw();
                RefreshCompanions();
                return;
            }
            m_SweepSelMode = 0;
            m_SweepCount = 1;
            m_pSelRadio[0]->setChecked(true);
            ShowSweepSelectionControls();
            UpdateData(false);
            // The guard is still in scope, so the flag has to be lowered by hand or the nested
            // call would return at once.
            m_bInRetrieve = false;
            RetrieveData();
            return;
        }
        // Freeing the data dropped the highlighted sweep as well, so it is loaded again with the
        // offset now in force.
        LoadHighlightSweep();
    }
    Redraw();
    RefreshCompanions();
    // After the companions have the new sweeps: they may repaint while the notice is up.
    if (!m_SweepEvents.empty() && m_Sweeps.FirstSweepBeforeStart()) {
        // The flag is static and so shared by the windows of this class: while one notice is up,
        // another window's gathering does not put a second on top.
        static bool s_NoticeShowing = false;
        if (!s_NoticeShowing) {
            s_NoticeShowing = true;
            CNotifyNoShowAgain notice(tr("Note: Pre-trigger data before the start of the file will show as ZERO"),
                                      true, tr("Warning"), this);
            notice.DoModalUnlessSuppressed(QStringLiteral("ScopeViewPreTrigZero"));
            s_NoticeShowing = false;
        }
    }
}

// A zero argument in region mode means there is no chooser to take regions from, so the selection
// falls back to the sequence before gathering.
void CDrawStack::RefreshData(int opened)
{
    if (!opened && m_SweepSelMode == 2) {
        m_SweepSelMode = 0;
        m_pSelRadio[0]->setChecked(true);
        ShowSweepSelectionControls();
    }
    RetrieveData();
}

// Guard for commands that need a document; it shows the message itself, so the caller just returns
// on false.
bool CDrawStack::HasDataOrSay()
{
    if (m_pView && m_pDoc) return true;
    AfxMessageBox(tr(kDrawStackNeedData), MB_ICONSTOP, QString(), this);
    return false;
}

// Event numbers are one-based in the box and zero-based in the document, so number 5 loads event 4
// and 0, no highlight, is passed as -1. The offset is the one used for the sweeps, so that the
// highlight lies in line with them.
void CDrawStack::LoadHighlightSweep()
{
    if (!HasDataOrSay()) return;
    m_Sweeps.LoadHighlight(*m_pDoc, GetChan1(), m_HighlightSweep - 1,
                           ScopeSweepOffset(m_StartReTrig, m_pDoc->GetSampleInterval()));
}

// A changed vertical display alters the axis limits but not the samples, so nothing is gathered
// again.
void CDrawStack::ViewChangedVertDisp(ITraceView*)
{
    RefreshCompanions();
    Redraw();
}

// Moves a time to the nearest sample of the document; without a document the time comes back
// unchanged. Negative times are valid, as a display may start before its trigger.
float CDrawStack::SnapTime(double ms) const
{
    // Held within the sample index range, so that a far start keeps its side of the trigger.
    if (!m_pDoc) return float(ms);
    const double dt = m_pDoc->GetSampleInterval();
    return float(m_pDoc->SampleToTime(numerics::CountToInt(numerics::RoundToCount(ms / dt))));
}

float CDrawStack::SnapDuration(double ms) const
{
    if (!m_pDoc) return float(ms);
    const double dt = m_pDoc->GetSampleInterval();
    return float(numerics::RoundToInt(ms / dt) * dt);
}

// Compares with the value from before Exchange, within a small tolerance, so that just leaving the
// box gathers nothing.
void CDrawStack::OnKillFocusDuration()
{
    const float before = m_SweepDur;
    if (!Exchange() || std::fabs(m_SweepDur - before) < 1e-7f || !m_pDoc) return;
    const double dt = m_pDoc->GetSampleInterval();
    // A sweep keeps at least one sample: with an interval of 0.1 ms, an entry of 0.03 ms rounds to
    // 0 intervals, is raised to 1 and becomes 0.1 ms.
    m_SweepDur = float(std::max(1, numerics::RoundToInt(m_SweepDur / dt)) * dt);
    UpdateData(false);
    RetrieveData();
}

// As for the duration, but a start may be zero or negative, so there is no lower limit.
void CDrawStack::OnKillFocusStart()
{
    const float before = m_StartReTrig;
    if (!Exchange() || std::fabs(m_StartReTrig - before) < 1e-7f) return;
    m_StartReTrig = SnapTime(m_StartReTrig);
    UpdateData(false);
    RetrieveData();
}

// Moves the start by half a duration, with direction -1 for earlier and 1 for later. A start of
// -10 ms with a duration of 100 ms moves later to 40 ms, then snaps to a sample.
void CDrawStack::OnShiftStart(int direction)
{
    if (!Exchange()) return;
    m_StartReTrig = SnapTime(double(m_StartReTrig) + direction * double(m_SweepDur) / 2.0);
    UpdateData(false);
    RetrieveData();
}

// Expanding shows less time in the same width, so it halves the duration: 100 ms becomes 50 ms,
// while compressing gives 200 ms. The start time stays where it is.
void CDrawStack::OnScaleDuration(bool expand)
{
    if (!Exchange()) return;
    m_SweepDur = SnapDuration(expand ? double(m_SweepDur) / 2.0 : double(m_SweepDur) * 2.0);
    UpdateData(false);
    RetrieveData();
}

// Keeps the mode, the region chooser, the visible edits and the radios in agreement, then gathers.
void CDrawStack::OnSelMode(int mode)
{
    if (m_SweepSelMode == mode) return;
    // Set before the chooser is closed below, so that a RefreshData(0) arriving from the closing
    // finds a mode other than region and leaves the user's choice alone.
    m_SweepSelMode = mode;
    if (mode == 2) {
        if (!RegionDlg()) OnBnClickedSelectRegion();   // opens the chooser (and gathers)
    } else if (RegionDlg()) {
        OnBnClickedSelectRegion();   // closes it
    }
    ShowSweepSelectionControls();
    m_pSelRadio[mode]->setChecked(true);
    RetrieveData();
}

// Rewrites the trigger events so that each covers the stretch its sweep shows. The user is asked
// first, and a locked channel is left before anything changes.
void CDrawStack::OnEvEqualsDisp()
{
    if (!Exchange()) return;
    if (!HasDataOrSay()) return;
    CNotifyNoShowAgain notice(tr("WARNING: this may change the timing of all events in this channel"), false,
                              tr("Warning"), this);
    // Its own key: silencing it must not silence the pre-trigger note, nor the other way round.
    if (!notice.DoModalUnlessSuppressed(QStringLiteral("ScopeViewEvEqualsDisp"))) return;
    const int chan = GetChan1();
    CEventChan* ch = m_pDoc->GetEventChan(chan);
    if (ch->IsLocked()) return;   // the channel says why
    // Both are converted to samples once, as the same shift and length apply to each event of the
    // channel.
    const int shift = m_pDoc->TimeToSample(m_StartReTrig);
    const int length = m_pDoc->TimeToSample(m_SweepDur);
    for (int i = 0; i < m_pDoc->GetNumEvents(chan); ++i) {
        CEventSK* e = m_pDoc->GetEvent(chan, i);
        // A start is held at sample 0, and the end is counted from the held start so that the
        // length stays the same. With a shift of -200 and a length of 500, an event at 1000
        // becomes 800 to 1300 and one at 100 becomes 0 to 500.
        const int start = std::max(0, WrapAdd(e->GetStart(), shift));
        e->SetStart(start);
        e->SetEnd(WrapAdd(start, length));
    }
    ch->FreeExtraValues();
    // The events now begin where the display began, so the offset returns to 0; keeping it would
    // shift the display a second time.
    m_StartReTrig = 0.0f;
    UpdateData(false);
    ch->SetEdited(1);
    m_pView->UpdateEventWindows();   // gathers this view again
    m_pDoc->UpdateAllViews();
    Redraw();
}

// Takes start 0 and the length of the channel's first event: an event from 120 to 170 ms gives a
// duration of 50 ms. When both already hold, nothing is gathered.
void CDrawStack::OnDispEqualsEv()
{
    if (!Exchange()) return;
    if (!HasDataOrSay()) return;
    const int chan = GetChan1();
    if (chan < 0 || m_pDoc->GetNumEvents(chan) == 0) return;
    const float d = float(m_pDoc->SampleToTime(m_pDoc->GetEventEnd(chan, 0)) - m_pDoc->GetEventStartTime(chan, 0));
    if (m_StartReTrig == 0.0f && m_SweepDur == d) return;
    m_StartReTrig = 0.0f;
    m_SweepDur = d;
    UpdateData(false);
    RetrieveData();
}

// Centres the event by starting the main view half a window before it. With a window of 200 ms, an
// event at 1000 ms gives a start of 900 ms; one at 50 ms would give -50 ms and is held at 0.
void CDrawStack::OnGoToHighlighted()
{
    if (!m_pView || !m_pDoc || m_HighlightSweep < 1) return;
    const int i = m_HighlightSweep - 1, chan = GetChan1();
    if (i >= m_pDoc->GetNumEvents(chan)) return;
    double t = m_pDoc->GetEventStartTime(chan, i) - (m_pView->GetEndTime() - m_pView->GetStartTime()) / 2.0;
    if (t < 0.0) t = 0.0;
    m_pView->SetHighlightedEvent(chan, i);
    m_pView->SetStartTime(t);
    // A view already at time 0 is not moved by the new start time, so it is invalidated here to
    // show the changed highlight.
    if (t == 0.0) m_pView->InvalidateView();
}

void CDrawStack::OnPlotClicked(QPoint p)
{
    // The rectangle is widened by one pixel to the right and below, so that clicks on those
    // borders count too.
    if (!m_pView || !m_pDoc || !m_rDrawArea.adjusted(0, 0, 1, 1).contains(p)) return;
    const int i = FindNearestPoint(p);
    if (i < 0 || i >= m_pDoc->GetNumEvents(GetChan1())) return;
    // FindNearestPoint gives a zero-based event index, while the highlight box counts from 1. The
    // number is stored first because OnGoToHighlighted reads it from the member.
    m_HighlightSweep = i + 1;
    OnGoToHighlighted();
    UpdateData(false);
    EnableControls();
    LoadHighlightSweep();
    // Painted at once rather than scheduled, so the new highlight appears directly with the click.
    m_pPlot->repaint();
}

// Deletes the event in the document and leaves the gathering to the broadcast. The highlight
// number stays, so after deleting event 5 it stands for the former event 6; when the last event
// was deleted, the number exceeds the count and RetrieveData sets it to 0.
void CDrawStack::OnDeleteHighlighted()
{
    if (!m_pView || !m_pDoc || m_HighlightSweep < 1) return;
    const int i = m_HighlightSweep - 1, chan = GetChan1();
    if (i >= m_pDoc->GetNumEvents(chan)) return;
    if (!m_pDoc->GetEventChan(chan)->DeleteEvent(i)) return;   // a locked channel refuses with its message
    m_pView->UpdateEventWindows();
}

void CDrawStack::ShowCompanion(QDialog* window, QPushButton* button)
{
    // An owned window of its own, closed with the view; its button is disabled while it is open.
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // this is the context object, so the connection ends with the view. The button is captured by
    // pointer, and it too is a child of the view.
    connect(window, &QObject::destroyed, this, [this, button] {
        button->setEnabled(true);
        Redraw();
    });
    // Ending the dialog by accept, reject or Escape closes it as well, so that it is destroyed and
    // the handler above enables the button again.
    connect(window, &QDialog::finished, this, [window] { window->close(); });
    button->setEnabled(false);
    window->show();
}

// Opens one raster at a time. The pointer turns null when the window is destroyed, after which the
// button can open a new one.
void CDrawStack::On2DRaster()
{
    if (m_p2DRaster) return;
    m_p2DRaster = new C2DRaster(this, this);
    ShowCompanion(m_p2DRaster, m_pRasterBtn);
}

void CDrawStack::OnHeatPlot()
{
    if (m_pHeatPlot) return;
    m_pHeatPlot = new CHeatPlot(this, this);
    ShowCompanion(m_pHeatPlot, m_pHeatBtn);
}

// colour refers to one of the window's colour members, so the next paint uses the new value.
// Cancelling leaves both the member and the button alone.
void CDrawStack::OnColourButton(CClrButton* button, COLORREF& colour)
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    colour = dlg.GetColour();
    button->SetColour(0x000000, colour);
    Redraw();
}

void CDrawStack::OnSequenceMap()
{
    // The map is edited on a copy; OK gives every user of the program's map the new colours.
    CProgramColourMap map = ProgramColourMap;
    CColourMap dlg(this);
    // The dialog works straight on the copy's table, so the copy is declared before the dialog and
    // outlives it. After a cancel the copy is simply dropped.
    dlg.m_pTable = map.data();
    dlg.m_Reversed = 0;
    dlg.m_Bottom = float(m_StartSweep);
    dlg.m_Top = float(m_SweepCount);
    dlg.SetLimitsReadOnly(1);
    dlg.m_Label = tr("Sequence");
    if (dlg.DoModal() != IDOK) return;
    ProgramColourMap = map;
}

void CDrawStack::OnPhasePlane()
{
    if (!HasDataOrSay()) return;
    if (!Exchange() || !m_pView || m_nEvents1 <= 0) return;
    const int chan = GetChan1();
    // A channel without a parent trace gives a negative index, and trace 0 is used instead.
    const int parent = std::max(0, m_pDoc->GetEventChanParentTrace(chan));
    CPhasePlane dlg(this);
    dlg.SetTrace(parent);
    dlg.SetDocument(m_pDoc);
    // Hands over the events gathered for this display with the same offset, duration and
    // averaging, so both windows show the same sweeps.
    dlg.SetEventSweeps(chan, m_SweepEvents, m_StartReTrig, m_SweepDur, m_bAverage != 0);
    m_pDoc->GetDisplaySettingsFromView();
    dlg.DoModal();
}

// Sends the plot out as a picture, a bitmap or text, depending on the command. The text commands
// do nothing when there is no text, so an empty copy does not wipe the clipboard.
void CDrawStack::OnCopyMenu(int id)
{
    if (!Exchange()) return;
    // m_bPicture is raised just while DrawSweeps paints into a picture and is lowered straight
    // after, so that the next paint of the screen is an ordinary one.
    const GraphPictureDraw draw = [this](QPainter& dc) {
        m_bPicture = true;
        DrawSweeps(dc);
        m_bPicture = false;
    };
    const QRect rc = m_rDrawArea;
    switch (id) {
    case ID_GRAPH_COPY_METAFILE: CopyPictureToClipboard(m_pPlot, draw); break;
    case ID_GRAPH_SAVE_BITMAP: SaveWindowPng(m_pPlot->grab(rc.adjusted(0, 0, 2, 2)).toImage()); break;
    case ID_GRAPH_SAVE_METAFILE:
        // No path comes back when the user cancels, and then nothing is written.
        if (const auto path = Host().ChooseSaveFile(PictureFileSpec()))
            WritePictureFile(m_pPlot, draw, QString::fromStdString(*path));
        break;
    case ID_GRAPH_COPY_TEXT:
        if (const QString text = CopyTracesAsText(); !text.isEmpty()) CopyTextToClipboard(text);
        break;
    case ID_GRAPH_SAVE_TEXT:
        if (const QString text = CopyTracesAsText(); !text.isEmpty())
            SaveGraphText("Save parent trace data", text.toStdString());
        break;
    // Any command not listed above copies the plot to the clipboard as an image.
    default: QGuiApplication::clipboard()->setImage(m_pPlot->grab(rc.adjusted(0, 0, 1, 1)).toImage()); break;
    }
}

C2DRaster* CDrawStack::Raster() const { return m_p2DRaster.data(); }

CHeatPlot* CDrawStack::HeatPlot() const { return m_pHeatPlot.data(); }

bool CDrawStack::HasSweeps() const
{
    return m_pView && m_pDoc && m_Sweeps.HasData();
}

// The view decides: m_pDoc is renewed only by RetrieveData, so without a view the stored pointer
// is not given out.
CDataDoc* CDrawStack::SweepDocument() const
{
    return m_pView ? m_pDoc : nullptr;
}

bool CDrawStack::HasSweepTrace(int trace) const
{
    return HasSweeps() && trace >= 0 && trace < m_Sweeps.NumTraces();
}

// Gives null for an index out of range, so callers need no checks of their own beforehand. The
// samples belong to m_Sweeps, so a pointer must not be kept across the next gathering, which frees
// them.
const float* CDrawStack::SweepSamples(int sweep, int trace) const
{
    if (!HasSweepTrace(trace) || sweep < 0 || sweep >= m_Sweeps.NumSweeps()) return nullptr;
    return m_Sweeps.Sweep(sweep, trace);
}

// Turns a sweep's place among the gathered ones into its one-based event number, or 0 when there
// is no such sweep. With events {4, 9} gathered, sweep 1 gives 10 and sweep 2 gives 0.
int CDrawStack::SweepEventId(int sweep) const
{
    return sweep >= 0 && sweep < m_Sweeps.NumSweeps() ? m_Sweeps.EventIndex(sweep) + 1 : 0;
}

// The maximum comes first and the minimum second. Without a view or such a trace the range is 1 to
// 0, so a caller dividing by the span does not divide by zero.
std::pair<double, double> CDrawStack::TraceAxisRange(int trace) const
{
    if (!m_pView || trace < 0 || trace >= m_pView->GetNumTraces()) return {1.0, 0.0};
    return {m_pView->GetTraceAxisMax(trace), m_pView->GetTraceAxisMin(trace)};
}
