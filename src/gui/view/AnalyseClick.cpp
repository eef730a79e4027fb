/*
 * Turns presses in a trace view into lines of a text log of averages around the clicked sample. A
 * press reaches OnClick, which binds the view through SetView, has ClickListLine build the line
 * and hands it to Append; binding a different view puts a header in the log first. The log exists
 * only as text in the edit, so each addition reads it back and rewrites it. The half width lives
 * in m_HalfWidth and is mirrored in the spin box.
 */
#include "view/AnalyseClick.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "kit/NotifyNoShowAgain.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "view/MeasureTexts.h"
#include "view/Skelmora.h"

namespace {

// The QPointer turns null by itself when the window is destroyed, so closing needs no step to
// clear it.
QPointer<CAnalyseClick>& OpenClickList()
{
    static QPointer<CAnalyseClick> open;
    return open;
}

// Zero-based indexes in rising order, capped at kViewMaxTraces: three traces with the middle one
// hidden give 0 and 2. The list is built afresh for each header and each line.
std::vector<int> ClickListShownTraces(const CSkelmora& view)
{
    std::vector<int> shown;
    for (int t = 0; t < std::min(view.GetNumTraces(), kViewMaxTraces); ++t)
        if (view.IsTraceVisible(t))
            shown.push_back(t);
    return shown;
}

}   // namespace

CAnalyseClick::CAnalyseClick(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Measurements"));
    setObjectName(QStringLiteral("CAnalyseClick"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 300);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Samples either side of click"), this));
    m_pHalfWidth = new QSpinBox(this);
    m_pHalfWidth->setRange(0, 99999);
    top->addWidget(m_pHalfWidth);
    m_pLabel = new QLabel(this);
    top->addWidget(m_pLabel, 1);
    layout->addLayout(top);
    m_pLog = new QPlainTextEdit(this);
    m_pLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // 48 / 4.0 makes a tab stop 12 average characters wide: an average width of 7 pixels puts the
    // stops 84 pixels apart.
    m_pLog->setTabStopDistance(QFontMetrics(m_pLog->font()).averageCharWidth() * 48 / 4.0);
    layout->addWidget(m_pLog, 1);
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {clear, copy, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(LogText()); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // editingFinished comes on Enter or loss of focus, so half-typed numbers are not applied, and
    // the setValue in SetHalfWidth does not trigger it again.
    connect(m_pHalfWidth, &QSpinBox::editingFinished, this, [this] { SetHalfWidth(m_pHalfWidth->value()); });
    OpenClickList() = this;
}

CAnalyseClick::~CAnalyseClick()
{
    // The guide lines go with the window.
    if (CSkelmora* view = GetActiveSkelmora())
        view->InvalidateOverlay();
}

CAnalyseClick* CAnalyseClick::Instance() { return OpenClickList().data(); }

CSkelmora* CAnalyseClick::GetView() const { return m_pView.data(); }

void CAnalyseClick::SetView(CSkelmora* view)
{
    // Without this return every press would write another header, as OnClick calls here each time.
    if (view == m_pView.data())
        return;
    // Must be set before WriteHeader, which reads m_pView. A null view only unbinds: the log and
    // the label stay as they are.
    m_pView = view;
    if (!view)
        return;
    WriteHeader();
    m_pLabel->setText(QString::fromStdString(StrFormat("(%.2lf ms)", m_HalfWidth * view->GetSampleInterval())));
}

void CAnalyseClick::SetHalfWidth(int n)
{
    m_HalfWidth = std::max(0, n);
    m_pHalfWidth->setValue(m_HalfWidth);
    // The label gives the time to one side: a half width of 10 at 0.1 ms per sample is 1 ms.
    if (m_pView)
        m_pLabel->setText(QString::fromStdString(StrFormat("(%lf ms)", m_HalfWidth * m_pView->GetSampleInterval())));
    if (CSkelmora* view = GetActiveSkelmora())
        view->InvalidateOverlay();
}

void CAnalyseClick::WriteHeader()
{
    if (!m_pView)
        return;
    Append(ClickListHeader(m_pView->GetDocument()->GetPathName(), ClickListShownTraces(*m_pView)));
}

void CAnalyseClick::OnClear()
{
    m_pLog->clear();
    WriteHeader();
}

void CAnalyseClick::OnClick(CSkelmora& view, int x)
{
    // Binding comes first so that a new view's header stands above its first line.
    SetView(&view);
    bool nearStart = false;
    const std::string line =
        ClickListLine(*view.GetDocument(), view.XToTime(x), m_HalfWidth, ClickListShownTraces(view), nearStart);
    // The line is already computed at this point; the notice only delays its entry in the log.
    if (nearStart) {
        CNotifyNoShowAgain notice(QStringLiteral("You are too close to the start of the file to average equally on "
                                                 "either side of the clicked point. Average will be over chosen range, "
                                                 "but from start."),
                                  true, QStringLiteral("Click-and-list"), this);
        notice.DoModalUnlessSuppressed(QStringLiteral("CAnalyseClickOOR"));
    }
    Append(line);
}

void CAnalyseClick::Append(const std::string& text)
{
    // Reading the edit's own text keeps whatever the user typed into the log. Line ends become
    // plain \n here and LogText turns them back into \r\n for the clipboard. setPlainText loses
    // the scroll position, hence the jump to the end.
    QString all = m_pLog->toPlainText();
    all += QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_pLog->setPlainText(all);
    m_pLog->verticalScrollBar()->setValue(m_pLog->verticalScrollBar()->maximum());
}

QString CAnalyseClick::LogText() const
{
    return m_pLog->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
