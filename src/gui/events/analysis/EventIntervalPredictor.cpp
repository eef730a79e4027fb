/*
 * Predicts event times from a source channel into a destination channel within the stretch between
 * two vertical cursors, and shows the resulting report. The members hold the settings: the first
 * showEvent copies them into the controls, and each press of Predict reads them back, so a caller
 * has to set them before the dialog is shown. PredictEventIntervals does the calculation and
 * returns either a report or an error text; this code checks the cursors, refreshes the event
 * windows and logs the attempt.
 */
#include "events/analysis/EventIntervalPredictor.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "kit/EventChanEdit.h"
#include "platform/Host.h"
#include "view/Skelmora.h"
#include "view/ViewAnalysisOps.h"

CEventIntervalPredictor::CEventIntervalPredictor(CSkelmora& view, QWidget* parent) : QDialog(parent), m_View(view)
{
    setWindowTitle(QStringLiteral("Interval Predictor"));
    setObjectName(QStringLiteral("CEventIntervalPredictor"));
    resize(460, 360);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pStart = new QSpinBox(this);
    m_pStart->setRange(1, 1000000000);
    m_pEnd = new QSpinBox(this);
    m_pEnd->setRange(1, 100000000);
    m_pSource = new CEventChanEdit(this);
    m_pSource->setObjectName(QStringLiteral("source"));
    m_pDest = new CEventChanEdit(this);
    m_pDest->setObjectName(QStringLiteral("destination"));
    grid->addWidget(new QLabel(QStringLiteral("Start cursor ID"), this), 0, 0);
    grid->addWidget(m_pStart, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("End cursor ID"), this), 0, 2);
    grid->addWidget(m_pEnd, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Source event ID"), this), 1, 0);
    grid->addWidget(m_pSource, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Destination event ID"), this), 1, 2);
    grid->addWidget(m_pDest, 1, 3);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Event timing"), this));
    m_pResult = new QPlainTextEdit(this);
    m_pResult->setReadOnly(true);
    m_pResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_pResult, 1);
    auto* buttons = new QHBoxLayout;
    auto* predict = new QPushButton(QStringLiteral("Predict"), this);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {predict, copy, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(predict, &QPushButton::clicked, this, [this] { OnBnClickedPredict(); });
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(ResultText()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_pStart->setToolTip(QStringLiteral("First vertical cursor of the bracket"));
    m_pEnd->setToolTip(QStringLiteral("Second vertical cursor of the bracket"));
}

void CEventIntervalPredictor::showEvent(QShowEvent* e)
{
    // Runs once, so hiding and showing the dialog again keeps what the user has entered.
    if (!m_bInitDone) {
        m_bInitDone = true;
        m_pStart->setValue(m_StartCursor);
        m_pEnd->setValue(m_EndCursor);
        m_pSource->Init(m_SourceChan, false);
        m_pDest->Init(m_DestChan, false);
    }
    QDialog::showEvent(e);
}

// The text box separates lines with a bare line feed, while the clipboard text gets carriage
// return and line feed.
QString CEventIntervalPredictor::ResultText() const
{
    return m_pResult->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void CEventIntervalPredictor::OnBnClickedPredict()
{
    m_StartCursor = m_pStart->value();
    m_EndCursor = m_pEnd->value();
    // Before the first showing the channel boxes have not been initialised, so the channels
    // already in the members are used.
    if (m_bInitDone) {
        m_SourceChan = m_pSource->GetChan();
        m_DestChan = m_pDest->GetChan();
    }
    CDataDoc& doc = *m_View.GetDocument();
    const int cursors = m_View.GetNumVertCursors();
    // Cursors are numbered from 1 on screen and from 0 in the view. They may be given in either
    // order; the history entry sorts the two times.
    const int a = m_StartCursor - 1, b = m_EndCursor - 1;
    std::string report, error;
    // Both times stay 0 if a cursor does not exist, and the history entry then shows 0 for start
    // and end.
    double tA = 0.0, tB = 0.0;
    if (a < 0 || a >= cursors || b < 0 || b >= cursors) {
        error = "A selected cursor does not exist.";
    } else {
        tA = m_View.GetVertCursorTime(a);
        tB = m_View.GetVertCursorTime(b);
        report = PredictEventIntervals(doc, m_SourceChan, m_DestChan, tA, tB, error);
    }
    if (!error.empty())
        Host().MessageBox(error, MB_ICONEXCLAMATION);
    else
        m_View.UpdateEventWindows();
    // A missing cursor leaves the report empty, which also wipes the result of the previous press.
    m_pResult->setPlainText(QString::fromStdString(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Written after every press, also a refused one.
    m_View.AddHistory(StrFormat("Predict event intervals: source channel = %s, destination channel = %s\r\n",
                                EventChanName(m_SourceChan).c_str(), EventChanName(m_DestChan).c_str()) +
                      StrFormat("Prediction start time = %lf, end time = %lf\r\n", std::min(tA, tB), std::max(tA, tB)));
}

// Suggests the first free event channel as destination, or channel 1 if there is none. The dialog
// is a local object, so its settings are not carried over to the next call.
void RunIntervalPredictor(CSkelmora& view)
{
    CEventIntervalPredictor dlg(view, view.window());
    const int free = view.GetDocument()->EventChans().GetFirstFreeEventChan();
    dlg.m_DestChan = free >= 0 ? free : 1;
    dlg.exec();
}
