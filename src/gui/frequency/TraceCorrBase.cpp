/*
 * Gives correlation dialogs their common controls, analysis window, sample reading and graph
 * handling, while the derived class supplies Calc, DrawConfidenceLimits and Kind. A handler for a
 * field first calls UpdateData(true) to copy the controls into the members, and stops if that
 * fails. It then either restyles the graph or calls Calc. Calc is expected to call FindWindow
 * first, because ConfirmLargeWindow and ReadTrace work on the start and count it stores. It then
 * fills m_LagTimes and m_Coefs, which AddSeries plots as series 0.
 */
#include "frequency/TraceCorrBase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "export/PictureExport.h"
#include "frequency/TraceCorrelation.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/XYGraph.h"
#include "graphs/XYGraphControls.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "kit/NotifyNoShowAgain.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

CEditEnter* CorrEdit(QWidget* parent, const char* name)
{
    auto* e = new CEditEnter(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Leaving an edit box without a real change must not start a long calculation, so differences
// below 1e-7 count as none. This also absorbs small rounding from the trip through text.
bool ChangedBy(double a, double b)
{
    return std::fabs(a - b) >= 1e-7;
}

}   // namespace

CTraceCorrBase::CTraceCorrBase(CSkelmora* view, QWidget* parent) : CResizableDlg(parent), m_pView(view)
{
    if (m_pView) m_pDoc = m_pView->GetDocument();
    auto* top = new QHBoxLayout(this);
    m_pSide = new QVBoxLayout;
    top->addLayout(m_pSide);
    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);

    // The analysis window.
    auto* window = new QGroupBox(QStringLiteral("Analysis window"), this);
    // The order of the radios defines m_nWindowType: 0 whole file, 1 visible screen, 2 user time.
    // EnableWindowControls and FindWindow depend on these numbers.
    FormRadios(*this, window, m_pWindow, {"whole file", "visible screen", "user time"},
               {"Analyse data in whole file.", "Analyse data visible on screen.",
                "Analyse data between user-defined start/end times."});
    m_pStart = CorrEdit(window, "start");
    m_pEnd = CorrEdit(window, "end");
    m_pRight = new QPushButton(QStringLiteral(">>"), window);
    m_pLeft = new QPushButton(QStringLiteral("<<"), window);
    CDlgForm(*this, window, &m_Form)
        .Row({{nullptr, m_pWindow[0]}, {nullptr, m_pWindow[1]}, {nullptr, m_pWindow[2]}})
        .Row({{"Start", m_pStart, "Enter analysis start time.", FormDouble(m_StartTime, 0.0, 9999999999999.0)},
              {"End", m_pEnd, "Enter analysis end time.", FormDouble(m_EndTime, 1.0, 9999999999999.0)}})
        .Row({{nullptr, m_pLeft, "Shift left one page"}, {nullptr, m_pRight, "Shift right one page"}});
    m_pSide->addWidget(window);

    // Maximum lag and confidence.
    auto* lag = new QGroupBox(QStringLiteral("Correlation"), this);
    m_pMaxLag = CorrEdit(lag, "maxLag");
    m_pShowConf = new QCheckBox(QStringLiteral("Show confidence"), lag);
    m_pP = CorrEdit(lag, "p");
    m_pConfColourBtn = new CClrButton(QStringLiteral("col"), lag);
    // The upper limit for p is asked from MaxP() each time the exchange runs, not once while the
    // dialog is being built.
    CDlgForm(*this, lag, &m_Form)
        .Row({{"Maximum lag (ms)", m_pMaxLag, nullptr, FormFloat(m_MaxLag, 0.0001f, 1e15f)}})
        .Row(
            {{nullptr, m_pShowConf, "Check to show confidence limits at set probability", FormCheck(m_bShowConfidence)},
             {nullptr, m_pConfColourBtn, "Set the colour of the confidence limits lines"}})
        .Row({{"p", m_pP, "Set the p-value of the confidence limits",
               [this](CDataExchange* pDX, QWidget* w) { FormDouble(m_PValue, 0.00001, MaxP())(pDX, w); }}});
    m_pSide->addWidget(lag);

    // Display.
    auto* display = new QGroupBox(QStringLiteral("Display"), this);
    m_pSymbol = CorrEdit(display, "symbolType");
    m_pSize = CorrEdit(display, "symbolSize");
    m_pSeriesColourBtn = new CClrButton(QStringLiteral("Colour"), display);
    m_pGridCheck = new QCheckBox(QStringLiteral("grid"), display);
    m_pLineCheck = new QCheckBox(QStringLiteral("line"), display);
    m_pAutoY = new QCheckBox(QStringLiteral("Autoscale Y"), display);
    CDlgForm(*this, display, &m_Form)
        .Row({{"Symbol type", m_pSymbol, "Enter number 0-3 to set symbol type.", FormInt(m_nSymbolType, 0, 9)},
              {"size", m_pSize, "Enter number 1-9 to set symbol size. 0 = hidden.", FormInt(m_nSymbolSize, 0, 9)}})
        .Row({{nullptr, m_pGridCheck, "Show grid on display.", FormCheck(m_bGrid)},
              {nullptr, m_pLineCheck, "Connect graph symbols with lines.", FormCheck(m_bLine)},
              {nullptr, m_pAutoY, "Autoscale Y axis.", FormCheck(m_bAutoScaleY)},
              {nullptr, m_pSeriesColourBtn, "Set the colour of the graph symbols and line"}});
    m_pSide->addWidget(display);

    // Read-out, Copy and OK.
    auto* row = new QHBoxLayout;
    m_pXRead = new QLineEdit(this);
    m_pYRead = new QLineEdit(this);
    m_pXRead->setReadOnly(true);
    m_pYRead->setReadOnly(true);
    // m_pCopy receives its value inside one of these callbacks, so the row has to be built before
    // the signal connections below use the button.
    FormButtonRow(*this, this, row,
                  {FormWidget([](QWidget* p) { return new QLabel(QStringLiteral("X"), p); }),
                   FormWidget([this](QWidget*) { return m_pXRead; }, "Shows mouse X location in parameter units."),
                   FormWidget([](QWidget* p) { return new QLabel(QStringLiteral("Y"), p); }),
                   FormWidget([this](QWidget*) { return m_pYRead; }, "Shows mouse Y location in parameter units."),
                   FormWidget([this](QWidget* p) { return m_pCopy = new CGraphCopyButton(p); },
                              "Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."),
                   FormButton("OK", nullptr, [this] { accept(); })});
    m_pSide->addLayout(row);
    m_pSide->addStretch(1);

    m_pGraph = new CXYGraph(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(420, 300);
    right->addWidget(m_pGraph, 1);

    for (int i = 0; i < 3; ++i) connect(m_pWindow[i], &QRadioButton::clicked, this, [this, i] { OnWindowRadio(i); });
    connect(m_pRight, &QPushButton::clicked, this, [this] { OnPage(true); });
    connect(m_pLeft, &QPushButton::clicked, this, [this] { OnPage(false); });
    // The edits act when they lose the focus, not at each keystroke, so a half-typed number does
    // not start a calculation.
    connect(m_pMaxLag, &CEditEnter::KillFocus, this, [this] { OnMaxLagKillFocus(); });
    connect(m_pStart, &CEditEnter::KillFocus, this, [this] { OnTimeKillFocus(); });
    connect(m_pEnd, &CEditEnter::KillFocus, this, [this] { OnTimeKillFocus(); });
    connect(m_pP, &CEditEnter::KillFocus, this, [this] { OnPKillFocus(); });
    connect(m_pShowConf, &QCheckBox::clicked, this, [this] { OnShowConfidence(); });
    connect(m_pSeriesColourBtn, &QPushButton::clicked, this, [this] { OnSeriesColour(); });
    connect(m_pConfColourBtn, &QPushButton::clicked, this, [this] { OnConfColour(); });
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, [this](int id) { OnCopyCommand(id); });
    connect(m_pGridCheck, &QCheckBox::clicked, this, [this] {
        if (!UpdateData(true)) return;
        m_pGraph->ShowGrid(m_bGrid);
        m_pGraph->update();
    });
    connect(m_pLineCheck, &QCheckBox::clicked, this, [this] {
        if (!UpdateData(true)) return;
        // The graph has no series after a calculation that stopped early. The setting is kept in
        // m_bLine, and AddSeries applies it next time.
        if (m_pGraph->GetNumSeries() > 0) m_pGraph->SetSeriesJoined(m_bLine, 0);
        m_pGraph->update();
    });
    connect(m_pAutoY, &QCheckBox::clicked, this, [this] {
        if (!UpdateData(true)) return;
        m_pGraph->SetAutoScaleY(m_bAutoScaleY);
        // Without auto-scaling the axis goes back to -1 to 1, the full range of a correlation
        // coefficient.
        if (!m_bAutoScaleY) {
            m_pGraph->SetYMin(-1.0);
            m_pGraph->SetYMax(1.0);
        }
        m_pGraph->update();
    });
    const auto symbolChanged = [this] {
        // UpdateData overwrites both members, so the old values are kept here to tell which of
        // them changed. Both edits share this handler.
        const int type = m_nSymbolType, size = m_nSymbolSize;
        if (!UpdateData(true)) return;
        if (m_pGraph->GetNumSeries() > 0) {
            if (type != m_nSymbolType) m_pGraph->SetSeriesSymbol(m_nSymbolType, 0);
            if (size != m_nSymbolSize) m_pGraph->SetSeriesSymbolSize(m_nSymbolSize, 0);
        }
        m_pGraph->update();
    };
    connect(m_pSymbol, &CEditEnter::KillFocus, this, symbolChanged);
    connect(m_pSize, &CEditEnter::KillFocus, this, symbolChanged);
    ConnectGraphReadout(*m_pGraph, m_pXRead, m_pYRead);
}

CTraceCorrBase::~CTraceCorrBase() = default;

bool CTraceCorrBase::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    if (m_pDoc) {
        // At least 10 sample intervals of lag, and a user window twice as long.
        m_MaxLag = std::max(m_MaxLag, float(10.0 * m_pDoc->GetSampleInterval()));
        m_EndTime = std::max(m_EndTime, 2.0 * double(m_MaxLag));
    }
    // Copies the members to the controls, so the adjustments above must come first or the boxes
    // would show the old numbers. With a 4 ms sample interval and a 20 ms lag, the lag becomes 40
    // ms and the end time at least 80 ms.
    UpdateData(false);
    // The x axis follows the chosen maximum lag rather than the data, so its auto-scaling stays
    // off.
    m_pGraph->SetAutoScaleX(0, 0);
    m_pGraph->SetAutoScaleY(m_bAutoScaleY);
    m_pGraph->ShowGrid(m_bGrid);
    m_pSeriesColourBtn->SetColour(0, m_SeriesColour);
    m_pConfColourBtn->SetColour(0, m_ConfColour);
    m_pP->setEnabled(m_bShowConfidence);
    m_pConfColourBtn->setEnabled(m_bShowConfidence);
    EnableWindowControls();
    return true;
}

void CTraceCorrBase::DoDataExchange(CDataExchange* pDX)
{
    // The form covers the fields registered with it in the constructor. The three window radios
    // stand for a single number and are exchanged by hand below.
    m_Form.Run(pDX);
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 3; ++i)
            if (m_pWindow[i]->isChecked()) m_nWindowType = i;
    } else {
        // A value outside 0 to 2 selects the nearest radio, which keeps the array index valid.
        m_pWindow[std::clamp(m_nWindowType, 0, 2)]->setChecked(true);
    }
}

// The layouts made in the constructor place the controls, so a new size needs no work here.
void CTraceCorrBase::OnSize(int cx, int cy)
{
    (void)cx;
    (void)cy;
}

int CTraceCorrBase::MaxLagSamples() const
{
    return m_pDoc ? m_pDoc->TimeToSampleTrunc(double(m_MaxLag)) : 0;
}

void CTraceCorrBase::SetCaption(const QString& text)
{
    m_Caption = text;
    m_pGraph->SetCaption(text);
    m_pGraph->update();
}

void CTraceCorrBase::ShowError(const std::string& text)
{
    AfxMessageBox(QString::fromStdString(text), MB_ICONERROR, {}, this);
}

// Turns the chosen window into m_nStartSample and m_nNumSamples and returns true only if it can be
// analysed. Each refusal with a document present shows a message first. The two members may
// already have been overwritten when it returns false, so a caller must stop there.
bool CTraceCorrBase::FindWindow(int maxLagSamples)
{
    if (!m_pDoc) return false;
    const double viewStart = m_pView ? m_pView->GetStartTime() : 0.0, viewEnd = m_pView ? m_pView->GetEndTime() : 0.0;
    SCorrWindow w;
    const std::string message = FindCorrWindow(m_nWindowType, viewStart, viewEnd, m_StartTime, m_EndTime,
                                               m_pDoc->GetSampleInterval(), m_pDoc->GetNumSamples(0), maxLagSamples, w);
    // Wrongly ordered times get only the message, while the other errors also put the
    // recalculation caption on the graph.
    if (message == kCorrStartBeforeEnd) {
        ShowError(message);
        return false;
    }
    if (!message.empty()) {
        ShowError(message);
        SetCaption(QString::fromLatin1(kCorrRecalculate));
        return false;
    }
    m_nStartSample = w.first;
    m_nNumSamples = unsigned(w.n);
    // A window running past the end of the data is cut there (samples past the end do not exist).
    const int left = m_pDoc->GetNumSamples(0) - w.first;
    if (int(m_nNumSamples) > left) {
        m_nNumSamples = unsigned(left);
        // The cut window must still hold twice the maximum lag. With 10000 samples, a start at
        // 9000 and 2000 requested, 1000 remain: enough for a lag of 500 samples but not for 600.
        // The 64-bit arithmetic keeps the doubling from overflowing an int.
        if (std::int64_t(m_nNumSamples) < 2 * std::int64_t(maxLagSamples)) {
            ShowError(kCorrWindowTooShort);
            SetCaption(QString::fromLatin1(kCorrRecalculate));
            return false;
        }
    }
    return true;
}

// Exactly 5 million samples still pass without a question. If the user cancels, the caption marks
// the graph as needing a new calculation, and the caller must give up.
bool CTraceCorrBase::ConfirmLargeWindow(const char* verb)
{
    if (m_nNumSamples <= 5000000u) return true;
    const QString q =
        QStringLiteral("Warning: you have more than 5 million samples to %1 - this might take a while (and "
                       "will take some memory). Continue?")
            .arg(QString::fromLatin1(verb));
    if (AfxMessageBox(q, MB_OKCANCEL | MB_ICONQUESTION, {}, this) == IDOK) return true;
    SetCaption(QString::fromLatin1(kCorrRecalculate));
    return false;
}

// Returns m_nNumSamples values of trace t from the window FindWindow stored. The vector starts as
// zeros and is returned that way if there is no document or the start is negative.
std::vector<double> CTraceCorrBase::ReadTrace(int t) const
{
    std::vector<double> out(m_nNumSamples);
    if (!m_pDoc || m_nStartSample < 0) return out;
    // The position is set once, and the loop relies on each GetNextSamples call carrying on where
    // the last one ended.
    m_pDoc->SetReadPosition(m_nStartSample);
    std::vector<float> block;
    for (std::size_t done = 0; done < out.size();) {
        // Reading in blocks keeps the temporary float buffer small however long the window is.
        // 150000 samples are read as 65536, 65536 and 18928.
        const std::size_t count = std::min<std::size_t>(65536, out.size() - done);
        block.resize(count);
        m_pDoc->GetNextSamples(t, int(count), block.data());
        std::copy(block.begin(), block.end(), out.begin() + std::ptrdiff_t(done));
        done += count;
    }
    return out;
}

// Needs a graph without series, because the settings below go to index 0. m_LagTimes must hold at
// least as many elements as m_Coefs, whose size sets the number of points.
void CTraceCorrBase::AddSeries()
{
    m_pGraph->AddSeriesFloat(m_LagTimes.data(), m_Coefs.data(), int(m_Coefs.size()), nullptr, m_SeriesColour, 1, 1, 2,
                             1, nullptr, 0, true, false);
    m_pGraph->SetSeriesSymbol(m_nSymbolType, 0);
    m_pGraph->SetSeriesSymbolSize(m_nSymbolSize, 0);
    m_pGraph->SetSeriesJoined(m_bLine, 0);
    m_pGraph->update();
}

void CTraceCorrBase::AddConfidenceLines(double limit)
{
    m_pGraph->AddPolyLine(std::valarray<double>{limit}, m_ConfColour, 1);
    m_pGraph->AddPolyLine(std::valarray<double>{-limit}, m_ConfColour, 1);
    m_pGraph->update();
}

void CTraceCorrBase::RemoveConfidenceLimits()
{
    m_pGraph->RemoveAllPolyLines();
    m_pGraph->update();
}

std::string CTraceCorrBase::CopyText() const
{
    std::string header;
    if (m_pGraph->Data().GetNumPolyLines() > 0)
        header = StrFormat("%s: p = %.4f, +/- %f\n", Kind(), m_PValue, m_pGraph->GetPolyLine(0)[0]);
    else
        header = StrFormat("%s: no confidence limits shown\n", Kind());
    return header + m_pGraph->GetDataAsText();
}

// The text commands are handled here so that they include the heading from CopyText. The rest go
// to the shared graph code, with id 0 taken as a bitmap copy.
void CTraceCorrBase::OnCopyCommand(int id)
{
    if (id == ID_GRAPH_COPY_TEXT)
        CopyTextToClipboard(QString::fromStdString(CopyText()));
    else if (id == ID_GRAPH_SAVE_TEXT)
        SaveGraphText("Save graph data", CopyText());
    else
        RunGraphCopyCommand(*m_pGraph, id == 0 ? ID_GRAPH_COPY_BITMAP : id);
}

// Start and end can be typed only for user time, and the page buttons work only for the visible
// screen, since they move the view.
void CTraceCorrBase::EnableWindowControls()
{
    m_pStart->setEnabled(m_nWindowType == 2);
    m_pEnd->setEnabled(m_nWindowType == 2);
    m_pRight->setEnabled(m_nWindowType == 1);
    m_pLeft->setEnabled(m_nWindowType == 1);
}

void CTraceCorrBase::OnWindowRadio(int mode)
{
    if (!UpdateData(true)) return;
    m_nWindowType = mode;
    // Comes before Calc, so the controls match the chosen window even if the calculation stops
    // with a message.
    EnableWindowControls();
    Calc();
}

void CTraceCorrBase::OnPage(bool right)
{
    if (!m_pView) return;
    if (right)
        m_pView->OnRightPage();
    else
        m_pView->OnLeftPage();
    // FindWindow asks the view for its times again, so the calculation uses the page just moved
    // to.
    Calc();
}

void CTraceCorrBase::OnMaxLagKillFocus()
{
    const float old = m_MaxLag;
    if (!UpdateData(true) || !ChangedBy(old, m_MaxLag)) return;
    // A graph with negative lags stays symmetric, while one that starts at 0 keeps its left end. A
    // lag of 50 ms gives -50 to 50 in the first case and 0 to 50 in the second.
    if (m_pGraph->GetXMin() < 0.0) m_pGraph->SetXMin(-double(m_MaxLag));
    m_pGraph->SetXMax(double(m_MaxLag));
    Calc();
}

void CTraceCorrBase::OnTimeKillFocus()
{
    const double start = m_StartTime, end = m_EndTime;
    if (!UpdateData(true)) return;
    // One handler serves both edits and recalculates if either time really changed.
    if (ChangedBy(start, m_StartTime) || ChangedBy(end, m_EndTime)) Calc();
}

void CTraceCorrBase::OnPKillFocus()
{
    const double old = m_PValue;
    if (!UpdateData(true) || !ChangedBy(old, m_PValue)) return;
    // The p-value affects only the limit lines, so the coefficients are not computed again. The
    // edit is enabled only while limits are shown, so the flag needs no test here.
    DrawConfidenceLimits();
}

void CTraceCorrBase::OnShowConfidence()
{
    if (!UpdateData(true)) return;
    m_pP->setEnabled(m_bShowConfidence);
    m_pConfColourBtn->setEnabled(m_bShowConfidence);
    // The limits are drawn over the present curve, so showing or hiding them needs no new
    // calculation.
    if (m_bShowConfidence)
        DrawConfidenceLimits();
    else
        RemoveConfidenceLimits();
}

void CTraceCorrBase::OnSeriesColour()
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    // Stored as well as applied, because AddSeries uses the member for later curves. Cancelling
    // the colour dialog leaves everything unchanged.
    m_SeriesColour = dlg.GetColour();
    m_pSeriesColourBtn->SetColour(0, m_SeriesColour);
    if (m_pGraph->GetNumSeries() > 0) m_pGraph->SetSeriesColour(m_SeriesColour, 0);
    m_pGraph->update();
}

void CTraceCorrBase::OnConfColour()
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    m_ConfColour = dlg.GetColour();
    m_pConfColourBtn->SetColour(0, m_ConfColour);
    // Recolours the lines already drawn. With none on display the loop does nothing, and
    // AddConfidenceLines uses the new colour later.
    for (int i = 0; i < m_pGraph->Data().GetNumPolyLines(); ++i) m_pGraph->SetPolyLineColour(m_ConfColour, i);
    m_pGraph->update();
}

// Does nothing without a document or for continuous data. The key is what the notice checks to see
// whether it has been suppressed, so a dialog that needs its own choice must pass its own key.
void CTraceCorrBase::WarnIfEpisodic(const QString& key)
{
    if (!m_pDoc || !(m_pDoc->IsEpisodic() || m_pDoc->HasGaps())) return;
    CNotifyNoShowAgain notice(
        QStringLiteral("Your dataset is episodic or has gaps. Make sure that the auto-correlation "
                       "analysis window does not span across episodes or gaps."),
        true, QStringLiteral("Warning"), this);
    notice.DoModalUnlessSuppressed(key);
}
