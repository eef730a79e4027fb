#include "fitting/FitTimeConstBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "kit/EditEnter.h"
#include "numerics/Rounding.h"
#include "view/Skelmora.h"

namespace {

// A drawing area that its dialog paints.
class CFitTimeConstArea : public QWidget {
public:
    CFitTimeConstArea(CFitTimeConstBase& dlg, bool log) : QWidget(&dlg), m_Dlg(dlg), m_bLog(log)
    {
        setMinimumSize(420, 140);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_bLog)
            m_Dlg.PaintLogArea(*this);
        else
            m_Dlg.PaintFitArea(*this);
    }

private:
    CFitTimeConstBase& m_Dlg;
    bool m_bLog;
};

QString FitNum(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

}   // namespace

CFitTimeConstBase::CFitTimeConstBase(bool wholeTrace, QWidget* parent)
    : CExTooltipDialog(parent), m_bWholeTrace(wholeTrace)
{
    auto* top = new QVBoxLayout(this);
    m_pFitArea = new CFitTimeConstArea(*this, false);
    m_pLogArea = new CFitTimeConstArea(*this, true);
    top->addWidget(m_pFitArea, 2);
    top->addWidget(m_pLogArea, 1);

    auto edit = [](QWidget* p) { return new CEditEnter(p); };
    auto label = [](QWidget* p) {
        auto* l = new QLabel(p);
        l->setMinimumWidth(90);
        return l;
    };
    auto* model = new QGroupBox(QStringLiteral("Model"), this);
    FormRadios(*this, model, m_pModel.data(), {"Single exponential", "Double exponential", "Error func"},
               {"Fit an exponential curve to the data.", "Fit the sum of two weighted exponential curves to the data.",
                "Fit an error-function rise to the data."});
    m_pTrace = edit(model);
    m_pMarksCheck = new QCheckBox(QStringLiteral("Marks"), model);
    CDlgForm(*this, model, &m_Form)
        .Row({{nullptr, m_pModel[0]}, {nullptr, m_pModel[1]}, {nullptr, m_pModel[2]}})
        .Row({{"Trace", m_pTrace, "Enter ID of trace on which to operate.", FormInt(m_Trace, 1, 128)},
              {nullptr, m_pMarksCheck, "Draw the level lines and the fit region marks", FormCheck(m_bMarks)}});
    for (int i = 0; i < 3; ++i)
        connect(m_pModel[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { OnModelClicked(i); });
    connect(m_pMarksCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pFitArea->update();
    });

    auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
    m_pV0 = edit(params);
    m_pVinf = edit(params);
    m_pTau0 = edit(params);
    m_pTau1 = edit(params);
    m_pWt0 = edit(params);
    m_pWt1 = label(params);
    m_pFixV0 = new QCheckBox(QStringLiteral("fix"), params);
    m_pFixVinf = new QCheckBox(QStringLiteral("fix"), params);
    const char* fixTip = "Fix parameter at its user-set value so it does not get changed during curve fit or initial "
                         "estimation.";
    CDlgForm(*this, params, &m_Form)
        .Row({{"V(0)", m_pV0, "Enter an initial estimate of the start value; updated during curve fit.",
               FormFloat(m_Params.v0)},
              {nullptr, m_pFixV0, fixTip, FormCheck(m_Params.fixV0)},
              {"V(inf)", m_pVinf, "Enter an initial estimate of the final (relaxed) value; updated during curve fit.",
               FormFloat(m_Params.vinf)},
              {nullptr, m_pFixVinf, fixTip, FormCheck(m_Params.fixVinf)}})
        .Row({{"tau 0", m_pTau0, "Enter an initial estimate of the (first) time constant; updated during curve fit.",
               FormFloat(m_Params.tau0, 0.001f, 3.4028235e38f)},
              {"tau 1", m_pTau1, "Enter an initial estimate of the second time constant; updated during curve fit.",
               FormFloat(m_Params.tau1, 0.001f, 3.4028235e38f)},
              {"wt 0", m_pWt0,
               "Enter an initial estimate of the weight of the first time constant; updated during curve fit.",
               FormFloat(m_Params.wt0, 0.0f, 1.0f)},
              {"wt 1", m_pWt1, "Shows the value of the weight of the second time constant (1-wt 0)."}});
    for (CEditEnter* e : {m_pV0, m_pVinf, m_pTau0, m_pTau1, m_pWt0})
        connect(e, &CEditEnter::KillFocus, this, [this] { OnParamEdited(); });

    auto* fit = new QGroupBox(QStringLiteral("Fit"), this);
    m_pSD = edit(fit);
    m_pFitStart = edit(fit);
    m_pFitEnd = edit(fit);
    m_pStep = edit(fit);
    m_pMaxIter = edit(fit);
    m_pConv = edit(fit);
    m_pIterDone = label(fit);
    m_pRms = label(fit);
    m_pDelta = label(fit);
    m_pPValue = label(fit);
    m_pBIC = label(fit);
    CDlgForm(*this, fit, &m_Form)
        .Row({{"Data S.D.", m_pSD, "Standard deviation of the data (weight of every point)",
               FormDouble(m_Fit.sigma, 1e-5, 1e8)},
              {"fit start", m_pFitStart, "The start time of the region of data that will be used to fit curve.",
               FormDouble(m_Fit.fitStart, 0.0, 1e8)},
              {"fit end", m_pFitEnd, "The end time of the region of data that will be used to fit curve.",
               FormDouble(m_Fit.fitEnd, 0.0, 1e8)},
              {"step size", m_pStep,
               "Enter relative size of steps taken in fitting equation to data.  Small values work slower but may "
               "ensure convergence.",
               FormDouble(m_Fit.step, 0.001, 1.0)}})
        .Row({{"max iter", m_pMaxIter,
               "Enter maximum number of iterations that will be performed before process stops to allow review.",
               FormInt(m_Fit.maxIter, 1, 5000)},
              {"Convg crit (%)", m_pConv,
               "Enter convergence criterion as maximum allowed percentage change in any parameter between iterations.",
               FormDouble(m_Fit.convergencePct, 1e-8, 0.1)},
              {"iter done", m_pIterDone, "Shows progress (number of iterations) in fit process."},
              {"delta %", m_pDelta,
               "Tracks progress towards convergence by showing largest percentage change in any parameter between "
               "successive iterations. "}})
        .Row({{"RMS", m_pRms, "RMS error of the fit"},
              {"p value", m_pPValue, "Goodness-of-fit probability"},
              {"BIC", m_pBIC,
               "Shows the Bayesian Information Criterion; lower values indicate models with better relative fit."}});
    for (CEditEnter* e : {m_pFitStart, m_pFitEnd})
        connect(e, &CEditEnter::KillFocus, this, [this] {
            if (UpdateData(true)) {
                ResetIterStuff();
                Redraw();
            }
        });
    connect(m_pTrace, &CEditEnter::KillFocus, this, [this] {
        const int old = m_Trace;
        if (UpdateData(true) && old != m_Trace) RetrieveData();
    });

    m_pControls = new QVBoxLayout;
    m_pControls->addWidget(model);
    m_pControls->addWidget(params);
    m_pControls->addWidget(fit);
    top->addLayout(m_pControls);
    m_pButtons = new QHBoxLayout;
    top->addLayout(m_pButtons);
}

CFitTimeConstBase::~CFitTimeConstBase() = default;

double CFitTimeConstBase::SampleInterval() const
{
    return m_pDoc ? m_pDoc->GetSampleInterval() : 1.0;
}

SExpFitBuffer CFitTimeConstBase::Buffer() const
{
    return {m_Waveform.data(), int(m_Waveform.size()), m_DisplayStart, SampleInterval()};
}

void CFitTimeConstBase::DoDataExchange(CDataExchange* pDX)
{
    m_Form.Run(pDX);
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 3; ++i)
            if (m_pModel[std::size_t(i)]->isChecked()) m_Params.model = i;
        m_Wt1 = 1.0f - m_Params.wt0;
    } else {
        m_pModel[std::size_t(std::clamp(m_Params.model, 0, 2))]->setChecked(true);
        m_Wt1 = 1.0f - m_Params.wt0;
        m_pWt1->setText(FitNum(m_Wt1, 6));
        ShowResults();
    }
}

void CFitTimeConstBase::ShowResults()
{
    m_pIterDone->setText(QString::number(m_State.iterDone));
    m_pRms->setText(FitNum(m_State.rms, 6));
    m_pDelta->setText(FitNum(m_State.deltaPct, 6));
    m_pPValue->setText(FitNum(m_State.pValue, 6));
    const double bic = CalcBIC();
    m_pBIC->setText(std::isfinite(bic) ? FitNum(bic, 0) : QString());
}

void CFitTimeConstBase::ResetIterStuff()
{
    m_State.Reset();
    ShowResults();
}

void CFitTimeConstBase::Redraw()
{
    m_pFitArea->update();
    m_pLogArea->update();
}

void CFitTimeConstBase::EnableModelEdits()
{
    const bool two = m_Params.model == 1;
    m_pTau1->setEnabled(two);
    m_pWt0->setEnabled(two);
    m_pWt1->setEnabled(two);
}

void CFitTimeConstBase::OnModelClicked(int model)
{
    UpdateData(true);
    m_Params.model = model;
    ResetIterStuff();
    EnableModelEdits();
    Redraw();
    UpdatePreview();
}

void CFitTimeConstBase::OnParamEdited()
{
    const SExpParams old = m_Params;
    if (!UpdateData(true)) return;
    if (old.v0 == m_Params.v0 && old.vinf == m_Params.vinf && old.tau0 == m_Params.tau0 && old.tau1 == m_Params.tau1 &&
        old.wt0 == m_Params.wt0)
        return;
    ResetIterStuff();
    UpdateData(false);
    Redraw();
    UpdatePreview();
}

double CFitTimeConstBase::CalcBIC() const
{
    return m_Waveform.empty() ? std::nan("") : ExpFitBIC(m_Params, Buffer(), m_Fit);
}

void CFitTimeConstBase::keyPressEvent(QKeyEvent* e)
{
    if (m_bFitting && e->key() == Qt::Key_Escape) {
        m_bStopped = true;
        return;
    }
    CExTooltipDialog::keyPressEvent(e);
}

SFitOutcome CFitTimeConstBase::RunFit(bool interactive)
{
    m_bStopped = false;
    m_bFitting = true;
    QElapsedTimer polled;
    polled.start();
    const SFitOutcome out = FitExponential(m_Params, Buffer(), m_Fit, m_State, [&](int) {
        if (polled.elapsed() >= 100) {
            polled.restart();
            if (interactive) ShowResults();
            QApplication::processEvents();
        }
        return m_bStopped;
    });
    m_bFitting = false;
    if (out.result == EFitResult::Failed) m_State.Reset();
    UpdateData(false);
    EnableModelEdits();
    Redraw();
    UpdatePreview();
    return out;
}

void CFitTimeConstBase::PaintFitArea(QWidget& area)
{
    QPainter painter(&area);
    const QRect r = area.rect().adjusted(1, 1, -2, -2);
    painter.fillRect(area.rect(), Qt::white);
    painter.drawRect(r.adjusted(-1, -1, 1, 1));
    if (!m_pDoc) {
        painter.drawText(r.left() + 10, r.top() + 20, QStringLiteral("no data file"));
        return;
    }
    const int n = int(m_Waveform.size());
    if (n < 2) return;
    const auto [lo0, hi0] = std::minmax_element(m_Waveform.begin(), m_Waveform.end());
    double lo = *lo0, hi = *hi0;
    if (m_pView) {
        const int t = std::clamp(m_Trace - 1, 0, m_pDoc->GetNumTraces() - 1);
        lo = m_pView->GetTraceAxisMin(t);
        hi = m_pView->GetTraceAxisMax(t);
    }
    const double margin = (hi - lo) / 15.0;
    hi += margin;
    lo -= margin;
    if (!(hi > lo)) return;
    painter.setClipRect(r);
    const double dt = SampleInterval();
    const double xScale = double(r.width()) / double(n - 1);
    auto y = [&](double v) {
        return r.bottom() - numerics::RoundToInt((std::clamp(v, lo - 1e3 * (hi - lo), hi + 1e3 * (hi - lo)) - lo) *
                                                 r.height() / (hi - lo));
    };
    auto x = [&](int i) { return r.left() + int(i * xScale); };
    QPolygon trace;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(m_Waveform[std::size_t(i)])) trace << QPoint(x(i), y(m_Waveform[std::size_t(i)]));
    painter.setPen(Qt::black);
    painter.drawPolyline(trace);
    if (m_bMarks) {
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        painter.drawLine(r.left(), y(m_Params.v0), r.right(), y(m_Params.v0));
        painter.drawLine(r.left(), y(m_Params.vinf), r.right(), y(m_Params.vinf));
        painter.drawText(r.right() - 40, y(m_Params.v0) + 15, QStringLiteral("V(0)"));
        painter.drawText(r.left() + 10, y(m_Params.vinf) + 15, QStringLiteral("V(inf)"));
        painter.setPen(QPen(QColor(0, 0, 255), 2));
        const int tick = r.height() / 15;
        int first = 0, end = 0;
        ExpFitRegion(Buffer(), m_Fit, first, end);
        for (int i : {first, end}) {
            if (i == first && m_bWholeTrace) continue;
            const int k = std::clamp(i, 0, n - 1);   // a mark past the buffer at its last sample
            const int yy = std::isfinite(m_Waveform[std::size_t(k)]) ? y(m_Waveform[std::size_t(k)]) : r.center().y();
            painter.drawLine(x(k), yy - tick, x(k), yy + tick);
        }
    }
    // The model from the time zero.
    const int k0 = std::clamp(int(-m_DisplayStart / dt), 0, n - 1);
    QPolygon model;
    model << QPoint(r.left(), y(m_Params.v0)) << QPoint(x(k0), y(m_Params.v0));
    for (int i = k0; i < n; ++i) model << QPoint(x(i), y(m_Params.Value(float((i - k0) * dt))));
    painter.setPen(QColor(255, 0, 0));
    painter.drawPolyline(model);
}

void CFitTimeConstBase::PaintLogArea(QWidget& area)
{
    QPainter painter(&area);
    const QRect r = area.rect().adjusted(1, 1, -2, -2);
    painter.fillRect(area.rect(), Qt::white);
    painter.drawRect(r.adjusted(-1, -1, 1, 1));
    const int n = int(m_Waveform.size());
    const double dt = SampleInterval();
    const int k0 = std::clamp(int(-m_DisplayStart / dt), 0, std::max(n - 1, 0));
    if (n - k0 < 2) return;
    // ln of the distance from V(inf): of a decay above it, of a rise below it.
    const bool rise = m_Params.vinf > m_Params.v0;
    std::vector<QPointF> points, model;
    for (int i = k0; i < n; ++i) {
        const double t = (i - k0) * dt;
        const double d = rise ? m_Params.vinf - m_Waveform[std::size_t(i)] : m_Waveform[std::size_t(i)] - m_Params.vinf;
        if (d > 0.0) points.emplace_back(t, std::log(d));
        const double m = m_Params.Value(float(t));
        const double dm = rise ? m_Params.vinf - m : m - m_Params.vinf;
        model.emplace_back(t, dm > 0.0 ? std::log(dm) : -100.0);
    }
    if (points.empty()) return;
    double yHi = -1e300;
    for (const QPointF& p : points) yHi = std::max(yHi, p.y());
    const double yLo = -4.0, tEnd = (n - 1 - k0) * dt;
    if (!(yHi > yLo) || !(tEnd > 0)) return;
    painter.setClipRect(r);
    auto map = [&](const QPointF& p) {
        return QPoint(r.left() + int(p.x() / tEnd * r.width()),
                      r.bottom() - int((std::max(p.y(), yLo - 1.0) - yLo) / (yHi - yLo) * r.height()));
    };
    painter.setPen(Qt::black);
    for (const QPointF& p : points) painter.drawPoint(map(p));
    QPolygon line;
    for (const QPointF& p : model) line << map(p);
    painter.setPen(QColor(255, 0, 0));
    painter.drawPolyline(line);
}
