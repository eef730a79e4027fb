/*
 * Builds a dialog that measures one trace of the active view and appends each result to an
 * editable log. The widgets and m_Settings hold the same choices: WriteControls copies settings to
 * widgets, EnableControls copies them back and greys out what the chosen measure does not use. A
 * press reads the widgets, gathers a fresh SMeasureView from the active view and hands both to
 * m_Log, which returns the text to append. Code that changes m_Settings has to call WriteControls
 * before EnableControls, or the old widget values overwrite the change.
 */
#include "view/MeasureFromFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/FileUtils.h"
#include "doc/DataDoc.h"
#include "kit/ValueSpinBox.h"
#include "view/Skelmora.h"

namespace {

// The spin box takes no negative number and rounds to the given decimals: with the default 4,
// setting 1.23456 gives 1.2346.
QDoubleSpinBox* MakeMeasureTimeEdit(QWidget* parent, double max, int decimals = 4)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setRange(0.0, max);
    e->setDecimals(decimals);
    return e;
}

}   // namespace

CMeasureFromFile::CMeasureFromFile(QWidget* parent) : CResizableDlg(parent)
{
    setWindowTitle(QStringLiteral("Measure"));
    setObjectName(QStringLiteral("CMeasureFromFile"));
    // Closing deletes the dialog together with its settings and log, so a pointer to it must not
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);

    auto* what = new QGroupBox(QStringLiteral("Measure"), this);
    auto* whatLayout = new QVBoxLayout(what);
    m_pWhat = new QButtonGroup(this);
    // The button ids 0 to 4 become m_Settings.m_What unchanged, so the order of these captions has
    // to agree with the SMeasureSettings constants that EnableControls compares with.
    const char* const whatNames[] = {"Values", "Average val A to B (+ s.d.)", "Max/min A to B",
                                     "Diffs in time, val, slope A to B", "Integral A to B"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(whatNames[i]), what);
        m_pWhat->addButton(b, i);
        whatLayout->addWidget(b);
    }
    left->addWidget(what);

    auto* with = new QGroupBox(QStringLiteral("Measure using"), this);
    auto* withLayout = new QGridLayout(with);
    m_pUsing = new QButtonGroup(this);
    // The ids 0 to 2 become m_Settings.m_Using in the same way; each button's id is also its grid
    // row, which puts the cursor and time boxes beside their own buttons.
    const char* const usingNames[] = {"cursors", "time", "visible screen"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(usingNames[i]), with);
        m_pUsing->addButton(b, i);
        withLayout->addWidget(b, i, 0);
    }
    m_pCursorA = new QSpinBox(with);
    m_pCursorB = new QSpinBox(with);
    for (QSpinBox* s : {m_pCursorA, m_pCursorB})
        s->setRange(1, 1000);
    m_pTimeA = MakeMeasureTimeEdit(with, 1e10);
    m_pTimeB = MakeMeasureTimeEdit(with, 1e9);
    withLayout->addWidget(new QLabel(QStringLiteral("A"), with), 0, 1);
    withLayout->addWidget(m_pCursorA, 0, 2);
    withLayout->addWidget(new QLabel(QStringLiteral("B"), with), 0, 3);
    withLayout->addWidget(m_pCursorB, 0, 4);
    withLayout->addWidget(new QLabel(QStringLiteral("A"), with), 1, 1);
    withLayout->addWidget(m_pTimeA, 1, 2);
    withLayout->addWidget(new QLabel(QStringLiteral("B"), with), 1, 3);
    withLayout->addWidget(m_pTimeB, 1, 4);
    left->addWidget(with);

    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("time to avg after cursor (msec)"), this), 0, 0);
    m_pAvgTime = MakeMeasureTimeEdit(this, 100000.0);
    options->addWidget(m_pAvgTime, 0, 1);
    m_pOneRow = new QCheckBox(QStringLiteral("report 1 row"), this);
    m_pSequence = new QCheckBox(QStringLiteral("Show sequence"), this);
    options->addWidget(m_pOneRow, 1, 0);
    options->addWidget(m_pSequence, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("Trace"), this), 2, 0);
    m_pTrace = new QSpinBox(this);
    m_pTrace->setRange(1, 128);
    options->addWidget(m_pTrace, 2, 1);
    left->addLayout(options);

    auto* base = new QGroupBox(QStringLiteral("Baseline"), this);
    auto* baseLayout = new QGridLayout(base);
    m_pBaseline = new QButtonGroup(this);
    auto* hCursor = new QRadioButton(QStringLiteral("H cursor"), base);
    auto* value = new QRadioButton(QStringLiteral("val"), base);
    // EnableControls tests these ids as bare numbers: 0 enables the cursor box, 1 the value box.
    m_pBaseline->addButton(hCursor, 0);
    m_pBaseline->addButton(value, 1);
    m_pBaselineCursor = new QSpinBox(base);
    m_pBaselineCursor->setRange(1, 9999);
    m_pBaselineValue = new CValueSpinBox(base);
    m_pBaselineValue->setRange(-1e30, 1e30);
    baseLayout->addWidget(hCursor, 0, 0);
    baseLayout->addWidget(m_pBaselineCursor, 0, 1);
    baseLayout->addWidget(value, 1, 0);
    baseLayout->addWidget(m_pBaselineValue, 1, 1);
    left->addWidget(base);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    m_pLog = new QPlainTextEdit(this);
    // Without wrapping, each row of results stays on one line and its tabbed columns stay aligned.
    m_pLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pLog->setMinimumWidth(420);
    right->addWidget(m_pLog, 1);
    auto* buttons = new QHBoxLayout;
    m_pMeasure = new QPushButton(QStringLiteral("Measure"), this);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    auto* wider = new QPushButton(QStringLiteral("<>"), this);
    auto* narrower = new QPushButton(QStringLiteral("><"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {m_pMeasure, clear, copy, wider, narrower, close})
        buttons->addWidget(b);
    right->addLayout(buttons);
    m_pMeasure->setDefault(true);

    connect(m_pMeasure, &QPushButton::clicked, this, [this] { OnMeasure(); });
    connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(copy, &QPushButton::clicked, this, [this] {
        // The selection (then unselected), or the whole log.
        QTextCursor c = m_pLog->textCursor();
        // A QTextCursor selection separates its lines with U+2029 instead of a newline, hence a
        // replacement of its own here; LogText converts the newlines of the whole log.
        QString text = c.hasSelection() ? c.selectedText().replace(QChar(0x2029), QStringLiteral("\r\n")) : LogText();
        // textCursor() gave a copy, so the cleared selection shows only once the cursor is set
        // back on the log.
        c.clearSelection();
        m_pLog->setTextCursor(c);
        QApplication::clipboard()->setText(text);
    });
    connect(wider, &QPushButton::clicked, this, [this] { SetTabStop(m_TabStop + 16); });
    // Narrowing stops at 16: from 48 the presses give 32, 16 and then 16 again.
    connect(narrower, &QPushButton::clicked, this, [this] { SetTabStop(std::max(16, m_TabStop - 16)); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // idClicked comes from clicks and not from setChecked, so WriteControls does not set off
    // EnableControls halfway, which would read stale widgets back into m_Settings.
    for (QButtonGroup* g : {m_pWhat, m_pUsing, m_pBaseline})
        connect(g, &QButtonGroup::idClicked, this, [this] { EnableControls(); });
    // What makes the next press write its column header again.
    connect(m_pAvgTime, &QDoubleSpinBox::valueChanged, this, [this] {
        // valueChanged also fires when the program sets the value; the flag keeps WriteControls
        // from discarding the header.
        if (!m_bWriting) m_Log.ResetHeader();
    });
    connect(m_pOneRow, &QCheckBox::clicked, this, [this] { m_Log.ResetHeader(); });
    connect(m_pSequence, &QCheckBox::clicked, this, [this] {
        m_Log.ResetHeader();
        m_Log.ResetSequence();
    });
    for (QSpinBox* s : {m_pCursorA, m_pCursorB})
        connect(s, &QSpinBox::editingFinished, this, [this, s] {
            // editingFinished also fires when the box merely loses focus. Comparing with the
            // stored number lets only a real change reset the header, and EnableControls then
            // stores the new number for the next comparison.
            if (s->value() != (s == m_pCursorA ? m_Settings.m_CursorA : m_Settings.m_CursorB)) {
                m_Log.ResetHeader();
                EnableControls();
            }
        });
    SetTabStop(m_TabStop);
    // The defaults in m_Settings have to reach the widgets first: until then no radio button is
    // checked, and EnableControls would store -1 as the choices.
    WriteControls();
    EnableControls();
}

// The three choices must be ids given out in the constructor, because button() returns null for an
// unknown id and the result is used unchecked. Numbers outside a spin box's range are clamped to
// it.
void CMeasureFromFile::WriteControls()
{
    m_bWriting = true;
    const SMeasureSettings& s = m_Settings;
    m_pWhat->button(s.m_What)->setChecked(true);
    m_pUsing->button(s.m_Using)->setChecked(true);
    m_pBaseline->button(s.m_BaselineMode)->setChecked(true);
    m_pCursorA->setValue(s.m_CursorA);
    m_pCursorB->setValue(s.m_CursorB);
    m_pTimeA->setValue(double(s.m_TimeA));
    m_pTimeB->setValue(double(s.m_TimeB));
    m_pAvgTime->setValue(s.m_AvgTime);
    m_pOneRow->setChecked(s.m_OneRow);
    m_pSequence->setChecked(s.m_ShowSequence);
    // The trace is zero-based in m_Settings and one-based on screen: 0 shows as 1, and
    // EnableControls subtracts the 1 again. Cursor numbers are stored as shown.
    m_pTrace->setValue(s.m_Trace + 1);
    m_pBaselineCursor->setValue(s.m_BaselineCursor);
    m_pBaselineValue->setValue(double(s.m_BaselineValue));
    m_bWriting = false;
}

void CMeasureFromFile::EnableControls()
{
    SMeasureSettings& s = m_Settings;
    s.m_What = m_pWhat->checkedId();
    s.m_Using = m_pUsing->checkedId();
    s.m_CursorA = m_pCursorA->value();
    s.m_CursorB = m_pCursorB->value();
    // Narrowing to float keeps about seven digits, so a large time loses decimals: 1234567.8912
    // becomes 1234567.875.
    s.m_TimeA = float(m_pTimeA->value());
    s.m_TimeB = float(m_pTimeB->value());
    s.m_AvgTime = m_pAvgTime->value();
    s.m_OneRow = m_pOneRow->isChecked();
    s.m_ShowSequence = m_pSequence->isChecked();
    s.m_Trace = m_pTrace->value() - 1;
    s.m_BaselineMode = m_pBaseline->checkedId();
    s.m_BaselineCursor = m_pBaselineCursor->value();
    s.m_BaselineValue = float(m_pBaselineValue->value());
    const bool cursors = s.m_Using == SMeasureSettings::kUseCursors;
    const bool times = s.m_Using == SMeasureSettings::kUseTimes;
    m_pCursorA->setEnabled(cursors);
    m_pCursorB->setEnabled(cursors);
    m_pTimeA->setEnabled(times);
    m_pTimeB->setEnabled(times);
    const bool values = s.m_What == SMeasureSettings::kValues;
    const bool integral = s.m_What == SMeasureSettings::kIntegral;
    // Disabled controls keep their values, and those were still read into m_Settings above.
    m_pOneRow->setEnabled(values);
    m_pAvgTime->setEnabled(values);
    for (QAbstractButton* b : m_pBaseline->buttons())
        b->setEnabled(integral);
    // A baseline box needs both the integral and its own radio button: with the integral and mode
    // 1, only the value box is enabled.
    m_pBaselineCursor->setEnabled(integral && s.m_BaselineMode == 0);
    m_pBaselineValue->setEnabled(integral && s.m_BaselineMode == 1);
}

void CMeasureFromFile::SetIntegrate()
{
    m_Settings.m_What = SMeasureSettings::kIntegral;
    WriteControls();
    EnableControls();
}

void CMeasureFromFile::OnClear()
{
    // The text in the widget and the header and sequence state in m_Log are separate, so both are
    // cleared.
    m_Log.Clear();
    m_pLog->clear();
}

QString CMeasureFromFile::LogText() const
{
    return m_pLog->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void CMeasureFromFile::OnMeasure()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Picks up values typed since the last click, as most boxes do not store theirs on editing.
    EnableControls();
    // With no active view this stays as constructed, and Measure is still called with it.
    SMeasureView v;
    if (CSkelmora* view = GetActiveSkelmora()) {
        CDataDoc& doc = *view->GetDocument();
        v.doc = &doc;
        v.docName = GetPathFileTitle(doc.GetPathName());
        for (int t = 0; t < std::min(doc.GetNumTraces(), kViewMaxTraces); ++t)
            v.traceShown.push_back(view->IsTraceVisible(t));
        for (int i = 0; i < view->GetNumVertCursors(); ++i)
            v.vertCursorTimes.push_back(view->GetVertCursorTime(i));
        const int t = m_Settings.m_Trace;
        // Horizontal cursors are read on the chosen trace's axis, so the trace must exist: 5 typed
        // for a document of 4 traces gives t = 4, and the list stays empty.
        if (t >= 0 && t < doc.GetNumTraces())
            for (int i = 0; i < view->GetNumHorzCursors(); ++i)
                v.horzCursorValues.push_back(view->GetHorzCursorValue(view->GetTraceAxis(t), i));
        v.startTime = view->GetStartTime();
        v.endTime = view->GetEndTime();
    }
    const std::string out = m_Log.Measure(m_Settings, v);
    // The log keeps the user's edits: the new text goes after whatever it holds now.
    QString text = m_pLog->toPlainText();
    // The widget's text uses plain newlines; LogText puts the carriage returns back for copying.
    text += QString::fromStdString(out).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_pLog->setPlainText(text);
    // The last six lines in view.
    const int lines = m_pLog->document()->blockCount();
    // Replacing the text loses the scroll position. The bar counts lines here, so with 20 lines
    // the value 14 puts the fifteenth at the top; the empty line after a final newline counts too.
    if (lines > 6)
        m_pLog->verticalScrollBar()->setValue(lines - 6);
    // Override cursors stack, so a return added above would need its own restore.
    QApplication::restoreOverrideCursor();
}

// Four dialog units make one average character: 48 units are 12 characters, or 84 pixels at 7
// pixels each.
void CMeasureFromFile::SetTabStop(int dialogUnits)
{
    m_TabStop = dialogUnits;
    m_pLog->setTabStopDistance(QFontMetrics(m_pLog->font()).averageCharWidth() * dialogUnits / 4.0);
}
