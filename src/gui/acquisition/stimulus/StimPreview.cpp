// The stimulus preview strip.
#include "acquisition/stimulus/StimPreview.h"

#include <QAbstractSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <cmath>

#include "acquisition/AcqDoc.h"
#include "kit/DataExchange.h"
#include "kit/NumericEditWithSpin.h"

CStimPreviewStrip::CStimPreviewStrip(CAcqDoc& doc, bool sequenced, QWidget* parent)
    : QWidget(parent), m_Doc(doc), m_bSequenced(sequenced)
{
    setMinimumSize(120, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CStimPreviewStrip::Recompute()
{
    const int c = m_fnChannel ? m_fnChannel() : 0;
    m_Preview.SetRect(0, kTickRoom, width(), height(), m_Doc.m_fDACMax);
    if (c >= 0 && c < CAcqDoc::kDACs) {
        const auto& pulses = m_Doc.m_arOutputPulses[std::size_t(c)];
        const float dc = m_Doc.m_fDCLevel[std::size_t(c)];
        if (m_bSequenced)
            m_Preview.ComputeSequenced(pulses, dc, m_Doc.m_dPreviewDuration, m_Doc.m_nSequenceIndex);
        else
            m_Preview.ComputeSimple(pulses, dc, m_Doc.m_dPreviewDuration);
    }
    update();
}

void CStimPreviewStrip::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Recompute();
}

void CStimPreviewStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int left = m_Preview.Left(), top = m_Preview.Top(), bottom = m_Preview.Bottom();
    if (m_Doc.m_nDACsInUse <= 0) {
        QFont f(QStringLiteral("Verdana"));
        f.setPointSize(8);
        p.setFont(f);
        p.drawText(left + 10, (top + bottom) / 2, QStringLiteral("No output channels defined."));
        return;
    }
    const auto& y = m_Preview.Columns();
    QPolygon line(int(y.size()));
    for (std::size_t i = 0; i < y.size(); ++i) line.setPoint(int(i), left + int(i), y[i]);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawPolyline(line);
    const int pulse = m_fnPulse ? m_fnPulse() : 0;
    const int c = m_fnChannel ? m_fnChannel() : 0;
    if (!m_bSequenced || pulse < 1 || c < 0 || c >= CAcqDoc::kDACs) return;
    const auto& pulses = m_Doc.m_arOutputPulses[std::size_t(c)];
    if (std::size_t(pulse) > pulses.size()) return;
    const COutputPulse q = pulses[std::size_t(pulse - 1)]->GetSequencePulse(m_Doc.m_nSequenceIndex);
    int x = m_Preview.ColumnOf(q.m_fDelay, m_Doc.m_dPreviewDuration);
    if (x == 0) x = 1;
    p.setPen(QPen(QColor(255, 0, 0), 2));
    p.drawLine(left + x, top, left + x, top - 5);
}

void CStimPreviewStrip::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (m_bSequenced && m_fnPicked && at.y() >= m_Preview.Top()) m_fnPicked(PulseAt(at.x(), at.y()));
    QWidget::mousePressEvent(e);
}

QLineEdit* MakePreviewDurationEdit(CAcqDoc& doc, CStimPreviewStrip* strip, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("PreviewDuration"));
    edit->setToolTip(QStringLiteral("Set duration of stimulus pulse preview"));
    edit->setMaximumWidth(90);
    double shown = doc.m_dPreviewDuration;
    RunDataExchange(parent, false, [&](CDataExchange* pDX) { DDX_Text(pDX, edit, shown); });
    QObject::connect(edit, &QLineEdit::editingFinished, strip, [&doc, strip, edit, parent] {
        const double old = doc.m_dPreviewDuration;
        double value = old;
        const bool ok = RunDataExchange(parent, true, [&](CDataExchange* pDX) {
            DDX_Text(pDX, edit, value);
            DDV_MinMaxDouble(pDX, edit, value, 1e-5, 99999999999.0);
        });
        if (!ok) return;
        doc.m_dPreviewDuration = value;
        if (std::fabs(value - old) >= 1e-7) strip->Recompute();
    });
    return edit;
}

CStimPreviewStrip* AttachTrainPreview(QWidget* page, CAcqDoc& doc, CNumericEditWithSpin* channel)
{
    auto* strip = new CStimPreviewStrip(doc, false, page);
    strip->setObjectName(QStringLiteral("TrainPreview"));
    strip->m_fnChannel = [channel] { return channel->GetIntValue() - 1; };
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Preview dur"), page));
    row->addWidget(MakePreviewDurationEdit(doc, strip, page));
    row->addStretch(1);
    if (QLayout* l = page->layout()) {
        if (auto* box = qobject_cast<QBoxLayout*>(l)) {
            box->addWidget(strip);
            box->addLayout(row);
        } else if (auto* form = qobject_cast<QFormLayout*>(l)) {
            form->addRow(strip);
            form->addRow(row);
        }
    }
    for (CNumericEditWithSpin* s : page->findChildren<CNumericEditWithSpin*>())
        QObject::connect(s, &CNumericEditWithSpin::NumericEditChanged, strip, &CStimPreviewStrip::Recompute);
    return strip;
}
