// The three pages of the rhythm helper that make the rhythm channel: merge-drop filter,
// Poisson-surprise bursts and hill-valley analysis of a trace.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "events/analysis/EventRhythmHelper.h"
#include "graphs/HistWithCursors.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

// Turns a source channel or a data trace into events in the rhythm channel, by one of three
// methods with a page each. BuildPages creates the widgets and connects them, and the analyse
// methods check their input, run an engine on the document and call UpdateEvents to re-read the
// result. Two helpers feed them: the merge-drop search fills in the minimum times and then runs
// the analysis, while the Poisson Set button only fills in the maximum interval. m_bInUpdate is
// true while an engine writes to the document, and must be false again on every way out.
const char* const kRhythmPageNoViewText = "No active view or document.";
const char* const kRhythmSameChansText = "You must set different source and destination event channels.";
const char* const kRhythmNoSourceText = "There are no events in the selected source channel.";

QDoubleSpinBox* RhythmPageValue(QWidget* parent, double lo, double hi, double value, int decimals = 3)
{
    auto* s = new QDoubleSpinBox(parent);
    // Decimals come before range and value, because the spin box rounds both to the decimals in
    // force. The range comes before the value, because the default maximum of 99.99 would cut an
    // initial 100.0 down.
    s->setDecimals(decimals);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

QGridLayout* RhythmPageGrid(QWidget* page)
{
    return new QGridLayout(page);
}

// Fills two neighbouring grid columns, the label in col and the widget in col + 1, so a second
// pair on the same row starts at column 2. The label takes the widget's parent, so the widget must
// already have one.
void RhythmPageRow(QGridLayout* g, int row, int col, const char* label, QWidget* w)
{
    g->addWidget(new QLabel(QString::fromLatin1(label), w->parentWidget()), row, col);
    g->addWidget(w, row, col + 1);
}

}   // namespace

// The order of the addWidget calls on the stack fixes the page indexes: merge-drop 0, Poisson 1,
// hill-valley 2. Signals are connected after the initial values are set, so building a page starts
// no analysis and no drawing.
void CEventRhythmHelper::BuildPages(QStackedWidget* stack)
{
    // Merge/drop.
    auto* md = new QWidget(stack);
    auto* g = RhythmPageGrid(md);
    cMergeDrop& m = m_cMergeDrop;
    m.source = new CEventChanEdit(md);
    m.source->setObjectName(QStringLiteral("mergeDropSource"));
    m.count = new QLineEdit(md);
    m.count->setReadOnly(true);
    // The loop runs over the addresses of the fields, since the new widgets have to be stored in
    // the struct and not in a copy of the pointers.
    for (CNumericEditWithSpin** e : {&m.minOff, &m.minOn}) {
        *e = new CNumericEditWithSpin(md);
        (*e)->InitFloat(0.0f, 1000000.0f, 1.0f, QStringLiteral("%.1f"), 0.0f);
    }
    m.estPeriod = RhythmPageValue(md, 0.0, 1e8, 50.0);
    m.trim = new QCheckBox(QStringLiteral("Trim"), md);
    m.analyse = new QPushButton(QStringLiteral("Analyse"), md);
    m.search = new QPushButton(QStringLiteral("Search"), md);
    RhythmPageRow(g, 0, 0, "Source chan", m.source);
    RhythmPageRow(g, 0, 2, "Count", m.count);
    RhythmPageRow(g, 1, 0, "Min off-time", m.minOff);
    RhythmPageRow(g, 1, 2, "Min on-time", m.minOn);
    RhythmPageRow(g, 2, 0, "Est period", m.estPeriod);
    g->addWidget(m.trim, 2, 2);
    g->addWidget(m.analyse, 3, 0);
    g->addWidget(m.search, 3, 1);
    stack->addWidget(md);
    AddToolTip(m.source, tr("Source event channel for Merge-drop or Poisson surprise analysis (usually derived from "
                            "threshold-crossing)"));
    AddToolTip(m.analyse,
               tr("Analyse source event channel using merge-drop filter and place events in rhythm channel"));
    AddToolTip(m.trim, tr("Select to trim outlier events from the edges of bursts"));
    AddToolTip(m.estPeriod, tr("Enter an estimate of typical burst period"));
    AddToolTip(m.search, tr("Search for minimum off and on times that give a good fit to frequency and duration "
                            "trendlines"));
    AddToolTip(m.minOff, tr("Merge events with less than this off-time between them in source channel and place in "
                            "pattern channel "));
    AddToolTip(m.minOn, tr("Do not copy events with less than this on-time in source channel to pattern channel"));
    AddToolTip(m.count, tr("Shows number of events in selected channel."));
    connect(m.analyse, &QPushButton::clicked, this, [this] { OnMergeDropAnalyse(); });
    connect(m.search, &QPushButton::clicked, this, [this] { OnMergeDropSearch(); });
    for (CNumericEditWithSpin* s : {m.minOff, m.minOn})
        connect(s, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
            // The cursor is set first because the analysis can stop early at one of its checks,
            // and the histogram should still follow the edited minimum.
            SetHistCursor();
            OnMergeDropAnalyse();
        });
    connect(m.source, &CEventChanEdit::EventChanChanged, this, [this](int, int chan) {
        // This page and the Poisson page both write m_nSourceChan, so it holds whichever source
        // was changed last. The analyse methods of both set it again from their own box.
        m_nSourceChan = chan;
        if (m_pDoc) m_cMergeDrop.count->setText(QString::number(m_pDoc->GetNumEvents(chan)));
    });

    // Poisson surprise.
    auto* ps = new QWidget(stack);
    g = RhythmPageGrid(ps);
    cPoisson& p = m_cPoisson;
    p.source = new CEventChanEdit(ps);
    p.source->setObjectName(QStringLiteral("poissonSource"));
    p.count = new QLineEdit(ps);
    p.count->setReadOnly(true);
    auto* regionGroup = new QButtonGroup(ps);
    const char* regions[] = {"Whole file", "Visible screen", "User time"};
    for (int i = 0; i < 3; ++i) {
        p.region[std::size_t(i)] = new QRadioButton(QString::fromLatin1(regions[i]), ps);
        // The button id equals the index in region, and the idClicked handler below relies on it:
        // id 2 is the user time.
        regionGroup->addButton(p.region[std::size_t(i)], i);
        g->addWidget(p.region[std::size_t(i)], 1, i);
    }
    p.region[0]->setChecked(true);
    p.start = RhythmPageValue(ps, 0.0, 999999999999.0, 0.0);
    p.end = RhythmPageValue(ps, 0.0, 999999999999.0, 100.0);
    // The times start disabled to match the whole-file default. The handler that enables them
    // answers clicks only, so checking a button from code does not run it.
    p.start->setEnabled(false);
    p.end->setEnabled(false);
    p.surprise = RhythmPageValue(ps, 0.01, 100.0, 2.0);
    p.percentile = RhythmPageValue(ps, 0.0, 100.0, 90.0);
    // The initial 0 is a special value: OnPoissonAnalyse then takes its short branch, without a
    // time region or a history entry.
    p.maxInterval = RhythmPageValue(ps, 0.0, 999999999999999.0, 0.0);
    p.set = new QPushButton(QStringLiteral("Set"), ps);
    p.analyse = new QPushButton(QStringLiteral("Analyse"), ps);
    RhythmPageRow(g, 0, 0, "Source chan", p.source);
    RhythmPageRow(g, 0, 2, "Count", p.count);
    RhythmPageRow(g, 2, 0, "Start", p.start);
    RhythmPageRow(g, 2, 2, "End", p.end);
    RhythmPageRow(g, 3, 0, "Surprise", p.surprise);
    RhythmPageRow(g, 3, 2, "%tile", p.percentile);
    RhythmPageRow(g, 4, 0, "Max in-burst int", p.maxInterval);
    g->addWidget(p.set, 4, 2);
    g->addWidget(p.analyse, 5, 0);
    stack->addWidget(ps);
    AddToolTip(p.analyse, tr("Analyse source event channel using Poisson surprise method and place events in rhythm "
                             "channel"));
    AddToolTip(p.surprise, tr("Enter minimum Poisson surprise value for burst detection."));
    AddToolTip(p.percentile, tr("Enter the percentile of the source event intervals to specify as the maximum interval "
                                "(on-to-on time) that is allowed within a burst."));
    AddToolTip(p.maxInterval, tr("Enter the maximum interval (on-to-on time) that is allowed within a burst."));
    AddToolTip(p.source, tr("Source event channel for Merge-drop or Poisson surprise analysis (usually derived from "
                            "threshold-crossing)"));
    AddToolTip(p.count, tr("Shows number of events in selected channel."));
    AddToolTip(p.region[0], tr("Analyse data in whole file."));
    AddToolTip(p.region[1], tr("Analyse data visible on screen."));
    AddToolTip(p.region[2], tr("Analyse data between user-defined start/end times."));
    AddToolTip(p.start, tr("Enter analysis start time."));
    AddToolTip(p.end, tr("Enter analysis end time."));
    connect(regionGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 2 && !m_pView) {
            Host().MessageBox(kRhythmPageNoViewText);
            return;
        }
        m_cPoisson.start->setEnabled(id == 2);
        m_cPoisson.end->setEnabled(id == 2);
        if (id == 2) {
            // The view's visible span serves as a starting point for editing. Each click on this
            // button copies it again and replaces times typed before.
            m_cPoisson.start->setValue(m_pView->GetStartTime());
            m_cPoisson.end->setValue(m_pView->GetEndTime());
        }
    });
    connect(p.set, &QPushButton::clicked, this, [this] { OnPoissonSet(); });
    connect(p.analyse, &QPushButton::clicked, this, [this] { OnPoissonAnalyse(); });
    connect(p.maxInterval, &QDoubleSpinBox::valueChanged, this, [this](double) {
        // A change of the value from any side, typed or set by code, marks the interval as
        // explicit. OnPoissonSet therefore has to raise the flag after it has set the value.
        m_cPoisson.fromPercentile = false;
        SetHistCursor();
    });
    connect(p.source, &CEventChanEdit::EventChanChanged, this, [this](int, int chan) {
        m_nSourceChan = chan;
        if (m_pDoc) m_cPoisson.count->setText(QString::number(m_pDoc->GetNumEvents(chan)));
    });

    // Hill-valley.
    auto* hv = new QWidget(stack);
    g = RhythmPageGrid(hv);
    cHillValley& h = m_cHillValley;
    h.trace = new QSpinBox(hv);
    // The limit of 128 does not depend on the document, so the code that uses the trace number
    // compares it with the document's trace count first.
    h.trace->setRange(1, 128);
    h.upHill = RhythmPageValue(hv, 0.0, 100.0, 50.0);
    h.downHill = RhythmPageValue(hv, 0.0, 100.0, 50.0);
    // Heights get six decimals instead of three, since a small one such as 0.000125 would
    // otherwise be rounded to 0.
    h.molehill = RhythmPageValue(hv, 0.0, 1e11, 0.0, 6);
    h.absThresh = RhythmPageValue(hv, -1e11, 1e11, 0.0, 6);
    h.abs = new QRadioButton(QStringLiteral("Abs"), hv);
    h.rel = new QRadioButton(QStringLiteral("Rel"), hv);
    h.rel->setChecked(true);
    // Matches the checked Rel button by hand, because absRel below runs only when the user clicks
    // one of the two.
    h.absThresh->setEnabled(false);
    h.showHist = new QCheckBox(QStringLiteral("Show hist"), hv);
    h.analyse = new QPushButton(QStringLiteral("Analyse"), hv);
    RhythmPageRow(g, 0, 0, "Trace", h.trace);
    g->addWidget(h.abs, 0, 2);
    g->addWidget(h.rel, 0, 3);
    RhythmPageRow(g, 1, 0, "Up-hill %", h.upHill);
    RhythmPageRow(g, 1, 2, "Down-hill %", h.downHill);
    RhythmPageRow(g, 2, 0, "Molehill thresh", h.molehill);
    RhythmPageRow(g, 2, 2, "Threshold", h.absThresh);
    g->addWidget(h.showHist, 3, 0);
    g->addWidget(h.analyse, 3, 1);
    stack->addWidget(hv);
    AddToolTip(h.upHill, tr("Threshold for start of hill (0 = preceding trough, 100 = current peak)"));
    AddToolTip(h.downHill, tr("Threshold for end of hill (0 = following trough, 100 = current peak)"));
    AddToolTip(h.molehill, tr("Threshold to merge molehills (0 = no merging)"));
    AddToolTip(h.showHist, tr("Show histogram of valley-to-peak heights in selected trace IF 'hill-valley ht' selected "
                              "from histogram type drop-down list"));
    AddToolTip(h.analyse, tr("Analyse data with current settings."));
    AddToolTip(h.abs, tr("Hills are detected using a threshold set at an absolute height"));
    AddToolTip(h.rel, tr("Hills are detected using a threshold set as a percentage of slope height"));
    AddToolTip(h.absThresh, tr("Set the absolute threshold for hill detection"));
    AddToolTip(h.trace, tr("Enter ID of data trace."));
    connect(h.analyse, &QPushButton::clicked, this, [this] { OnHillValleyAnalyse(); });
    connect(h.showHist, &QCheckBox::toggled, this, [this](bool) { DrawHillHist(); });
    connect(h.trace, &QSpinBox::valueChanged, this, [this](int) {
        // The flag marks the hills held for the previous trace as out of date, so it must be
        // raised before DrawHillHist asks for them again.
        m_cHillValley.hills.m_bRecalc = true;
        DrawHillHist();
    });
    // Unlike the trace box, this one waits for Enter or the loss of focus, so the hills are not
    // worked out again for each digit typed.
    connect(h.molehill, &QDoubleSpinBox::editingFinished, this, [this] {
        m_cHillValley.hills.m_bRecalc = true;
        SetHistCursor();
        DrawHillHist();
    });
    // Switches the page between the absolute threshold and the three relative ones. The lambda
    // captures only this, so the copies kept by the two connections stay valid after BuildPages
    // returns.
    const auto absRel = [this](bool abs) {
        m_cHillValley.absThresh->setEnabled(abs);
        for (QWidget* w : {m_cHillValley.molehill, m_cHillValley.upHill, m_cHillValley.downHill}) w->setEnabled(!abs);
        // The histogram type has to change along with the mode, because DrawHillHist shows heights
        // only for a matching pair and a hint otherwise. The clicked button is already checked
        // here, so the drawing reads the new mode.
        m_pHistType->setCurrentIndex(abs ? kRhythmAbsHillHt : kRhythmHillValleyHt);
        DrawHillHist();
        SetHistCursor();
    };
    connect(h.abs, &QRadioButton::clicked, this, [absRel] { absRel(true); });
    connect(h.rel, &QRadioButton::clicked, this, [absRel] { absRel(false); });
}

// Runs the time filter from the source channel into the rhythm channel with the minimum times on
// the page. It is reached from the Analyse button, from each edit of a minimum time and from the
// end of a search, so its messages can follow any of these.
void CEventRhythmHelper::OnMergeDropAnalyse()
{
    const int source = m_cMergeDrop.source->GetChan(), dest = GetRhythmChan();
    // The filter reads one channel while it writes the other, so the two must not be the same.
    if (source == dest) {
        Host().MessageBox(kRhythmSameChansText, MB_ICONEXCLAMATION);
        return;
    }
    if (!m_pDoc) {
        Host().MessageBox(kRhythmPageNoViewText);
        return;
    }
    if (m_pDoc->GetNumEvents(source) == 0) {
        Host().MessageBox(kRhythmNoSourceText, MB_ICONEXCLAMATION);
        return;
    }
    // Set again here because the source box of the Poisson page may have been the last to write
    // it.
    m_nSourceChan = source;
    // The helper's entry comes first; the event time filter it calls then writes its own.
    m_pDoc->AppendHistory(MakeLogStartText() +
                          "Event analyse: Rhythm analysis helper: Merge-drop burst detection\r\nCalling event time "
                          "filter\r\n");
    m_bInUpdate = true;
    const bool done =
        RhythmMergeDrop(*m_pDoc, source, dest, m_cMergeDrop.minOff->GetFloatValue(),
                        m_cMergeDrop.minOn->GetFloatValue(), m_cMergeDrop.trim->isChecked(), m_pFitOutlierMad->value());
    m_bInUpdate = false;
    // When the filter reports failure, the graphs and the model keep their present contents.
    if (!done) return;
    UpdateEvents();
}

// Tries merge and drop times for the source channel against the estimated period, puts the best
// pair into the two minimum boxes and runs the normal analysis with them. The rhythm channel is
// written only by that last step.
void CEventRhythmHelper::OnMergeDropSearch()
{
    if (!m_pDoc) {
        Host().MessageBox(kRhythmPageNoViewText);
        return;
    }
    const int source = m_cMergeDrop.source->GetChan();
    if (m_pDoc->GetNumEvents(source) == 0) {
        Host().MessageBox(kRhythmNoSourceText, MB_ICONEXCLAMATION);
        return;
    }
    // An estimated period of 0 gives no burst count range to search in.
    if (!(m_cMergeDrop.estPeriod->value() > 0.0)) {
        Host().MessageBox(kRhythmEstPeriodText, MB_ICONEXCLAMATION);
        return;
    }
    const auto range = m_pDoc->GetEventGapRange(source);
    std::unique_ptr<IProgress> progress = Host().BeginProgress(
        StrFormat("Searching for best filter settings; max merge = %d\n(but probably won't have to go that far).\n"
                  "Note: search may speed up as it progresses.",
                  range.first + 1));
    std::pair<int, int> best{0, 0};
    // The callback is asked at each merge tested, and returning true stops the search. Without a
    // progress object it returns false, so the search then runs to its end.
    const bool found = RhythmSearchMergeDrop(*m_pDoc, source, float(m_cMergeDrop.estPeriod->value()), Settings(), best,
                                             [&progress](int merge) {
                                                 if (!progress) return false;
                                                 progress->SetText(StrFormat("Testing merge %d", merge));
                                                 return progress->Cancelled();
                                             });
    // Closes the progress display before anything else happens, so that it is gone when the
    // analysis below redraws or shows a message.
    progress.reset();
    if (!found) return;   // cancelled: the minima and the rhythm channel stay as they were
    // The pair is in samples, with the off-time first and the on-time second. A result of {12, 5}
    // therefore puts the time of 5 samples into the minimum on-time and that of 12 samples into
    // the minimum off-time.
    m_cMergeDrop.minOn->SetFloatValue(m_pDoc->SampleToTimeF(float(best.second)), false);
    m_cMergeDrop.minOff->SetFloatValue(m_pDoc->SampleToTimeF(float(best.first)), false);
    SetHistCursor();
    OnMergeDropAnalyse();
}

// Derives the maximum in-burst interval from the source channel itself, as the chosen percentile
// of its on-to-on intervals. It changes only the box; the bursts are not searched until Analyse is
// pressed.
void CEventRhythmHelper::OnPoissonSet()
{
    if (!m_pDoc) {
        Host().MessageBox(kRhythmPageNoViewText);
        return;
    }
    const int source = m_cPoisson.source->GetChan();
    // One interval needs two events, so with fewer there is nothing to take a percentile of.
    if (m_pDoc->GetNumEvents(source) < 2) {
        Host().MessageBox("You need at least 2 events in the source channel", MB_ICONSTOP);
        return;
    }
    // The box holds a percentage and the quantile function takes a fraction, so the default of 90
    // is passed as 0.9. The result is in samples and is converted to time before it is shown.
    const int q =
        RhythmIntervalQuantile(RhythmSourceIntervals(*m_pDoc, source), m_cPoisson.percentile->value() / 100.0);
    m_cPoisson.maxInterval->setValue(m_pDoc->SampleToTime(q));
    // This has to follow setValue, whose change signal clears the flag. In the other order the
    // history would say that the interval was set explicitly.
    m_cPoisson.fromPercentile = true;
    // The change signal moves the cursor too, but it is not sent when the new value equals the old
    // one, so the cursor is also set here.
    SetHistCursor();
}

// Looks for bursts in the source channel within the chosen region and writes them to the rhythm
// channel. An interval of 0 takes a short branch, and one among the longest of the source needs
// the user's consent first.
void CEventRhythmHelper::OnPoissonAnalyse()
{
    const int source = m_cPoisson.source->GetChan(), dest = GetRhythmChan();
    if (source == dest) {
        Host().MessageBox(kRhythmSameChansText, MB_ICONEXCLAMATION);
        return;
    }
    // The document is tested here as well, because the check for a missing one comes only after
    // this.
    if (m_pDoc && m_pDoc->GetNumEvents(source) == 0) {
        Host().MessageBox(kRhythmNoSourceText, MB_ICONEXCLAMATION);
        return;
    }
    // The view is required along with the document, since the visible-screen region takes its
    // times from it.
    if (!m_pDoc || !m_pView) {
        Host().MessageBox(kRhythmPageNoViewText);
        return;
    }
    m_nSourceChan = source;
    const double maxInterval = m_cPoisson.maxInterval->value();
    m_bInUpdate = true;
    // The exact comparison works because the box rounds to three decimals: an interval below
    // 0.0005 from the percentile also arrives as 0. The engine then gets an empty region and zero
    // limits, and the channel is re-read at once.
    if (maxInterval == 0.0) {
        RhythmPoissonBursts(*m_pDoc, source, dest, 0, 0, 0.0f, 0.0);
        m_bInUpdate = false;
        UpdateEvents();
        return;
    }
    // Finds the interval that 98% of the source intervals do not exceed. If it is 400, a maximum
    // of 500 brings up the question, while 400 or less goes straight on.
    const double top = m_pDoc->SampleToTime(RhythmIntervalQuantile(RhythmSourceIntervals(*m_pDoc, source), 0.98));
    if (top < maxInterval &&
        Host().MessageBox("Warning, you have set a Maximum in-burst interval that is within the top 2% of intervals. "
                          "This might take a long time. Continue?",
                          MB_YESNO) != IDYES) {
        // Declining leaves before the engine has run, so the rhythm channel is unchanged, but the
        // flag was raised above and must be lowered here.
        m_bInUpdate = false;
        return;
    }
    // The whole file is the default for both the sample range and the history text. The branches
    // below replace the two together, so that the entry describes the region really used.
    int first = 0, last = m_pDoc->GetNumSamples(0);
    std::string region = "\tanalyse whole file\r\n";
    if (m_cPoisson.region[1]->isChecked()) {
        first = m_pDoc->TimeToSample(m_pView->GetStartTime());
        last = m_pDoc->TimeToSample(m_pView->GetEndTime());
        region = StrFormat("\tanalyse visible screen: start %lf, end %lf\r\n", m_pView->GetStartTime(),
                           m_pView->GetEndTime());
    } else if (m_cPoisson.region[2]->isChecked()) {
        first = m_pDoc->TimeToSample(m_cPoisson.start->value());
        last = m_pDoc->TimeToSample(m_cPoisson.end->value());
        region = StrFormat("\tanalyse user-set time: start %lf, end %lf\r\n", m_cPoisson.start->value(),
                           m_cPoisson.end->value());
    }
    // The region is passed in samples, but the maximum interval stays in time units as the box
    // shows it.
    RhythmPoissonBursts(*m_pDoc, source, dest, first, last, float(m_cPoisson.surprise->value()), maxInterval);
    // The notice goes out while m_bInUpdate is still true. The helper's own re-read is the
    // explicit UpdateEvents at the end, after the history entry.
    m_pDoc->OnEventChansChanged();
    m_bInUpdate = false;
    m_pDoc->AppendHistory(MakeLogStartText() + "Event analyse: Rhythm analysis helper: Poisson burst detection\r\n" +
                          StrFormat("Source event channel %s, destination event channel %s\r\n",
                                    EventChanName(source).c_str(), EventChanName(dest).c_str()) +
                          region + StrFormat("Maximum interval = %lf, ", maxInterval) +
                          (m_cPoisson.fromPercentile
                               ? StrFormat("set from %f percentile\r\n", m_cPoisson.percentile->value())
                               : std::string("set explicitly\r\n")) +
                          StrFormat("Surprise level: %f\r\n", m_cPoisson.surprise->value()));
    UpdateEvents();
}

// Makes the rhythm channel straight from a data trace, so there is no source channel to check and
// m_nSourceChan is left alone. The history entry is written only after a successful run.
void CEventRhythmHelper::OnHillValleyAnalyse()
{
    if (!m_pDoc) {
        Host().MessageBox(kRhythmPageNoViewText);
        return;
    }
    const cHillValley& h = m_cHillValley;
    const int trace = h.trace->value() - 1, dest = GetRhythmChan();
    // The box counts from 1 and the document from 0. With 4 traces, box value 4 gives index 3 and
    // is analysed, while 5 gives index 4 and ends here without a message.
    if (trace >= m_pDoc->GetNumTraces()) return;
    const bool rel = h.rel->isChecked();
    m_bInUpdate = true;
    // All four thresholds are passed whatever the mode, together with the flag that names the
    // mode. The hills are reached through the member because h is a const reference and Analyse
    // changes them.
    const bool done =
        m_cHillValley.hills.Analyse(*m_pDoc, trace, dest, rel, float(h.upHill->value()), float(h.downHill->value()),
                                    float(h.molehill->value()), float(h.absThresh->value()));
    m_bInUpdate = false;
    if (!done) {
        Host().MessageBox("There are no peaks in the data.", MB_ICONSTOP);
        return;
    }
    std::string text =
        "Event analyse: Rhythm analysis helper: Hill-valley method\r\n" +
        StrFormat("Data trace = %d, destination event channel = %s\r\n", trace + 1, EventChanName(dest).c_str());
    // Only the thresholds that belong to the chosen mode go into the history, as the others are
    // disabled on the page.
    if (rel)
        text += StrFormat("Relative threshold: uphill = %f, downhill = %f\r\nMolehill threshold = %f\r\n",
                          h.upHill->value(), h.downHill->value(), h.molehill->value());
    else
        text += StrFormat("Absolute threshold = %f\r\n", h.absThresh->value());
    m_pDoc->AppendHistory(MakeLogStartText() + text);
    UpdateEvents();
}

// Shows the hill heights of the chosen trace in the shared histogram, with the cursor at the
// threshold in use. For any other histogram type it returns at once and leaves the contents as
// they are.
void CEventRhythmHelper::DrawHillHist()
{
    const int type = m_pHistType->currentIndex();
    if (!m_pDoc || (type != kRhythmHillValleyHt && type != kRhythmAbsHillHt)) return;
    cHillValley& h = m_cHillValley;
    const bool rel = h.rel->isChecked();
    // Puts a hint in place of the data and hides the cursor, which would have no heights to refer
    // to. It returns nothing, so the checks below can use it directly in a return statement.
    const auto empty = [this](const char* caption) {
        m_pHist->Clear();
        m_pHist->SetCaption(QString::fromLatin1(caption));
        m_pHist->SetVertCursorVisible(0, false);
    };
    if (!h.showHist->isChecked()) return empty("Check 'Show hist' to populate");
    if (rel && type == kRhythmAbsHillHt) return empty("use with Abs thresh");
    if (!rel && type == kRhythmHillValleyHt) return empty("use with Rel thresh");
    const int trace = h.trace->value() - 1;
    if (trace >= m_pDoc->GetNumTraces()) return;
    // The hills must be found before Heights is read, since that call takes its values from the
    // same object.
    h.hills.FindHills(*m_pDoc, trace);
    m_pHist->SetVertCursorVisible(0, true);
    m_pHist->SetData(h.hills.Heights(rel));
    // The cursor stands for the molehill threshold in relative mode and for the absolute threshold
    // otherwise, in the same units as the heights plotted.
    m_pHist->SetVertCursorPos(0, rel ? h.molehill->value() : h.absThresh->value());
    // Removes a hint that an earlier call may have left above the histogram.
    m_pHist->SetCaption(QString());
    m_pHist->SetXLabel(rel ? QStringLiteral("Hill-valley height") : QStringLiteral("Hill height"));
}
