/*
 * Shows a read-only table of the view's visible traces at its vertical cursors. BuildText collects
 * the cursor times and trace numbers, has the measuring functions make the label and table, and
 * widens the tab stops to fit. The dialog itself rebuilds only on construction and when the
 * half-width changes, so cursors moved later appear after another call of BuildText. Copy and Save
 * both take their text from Text().
 */
#include "view/MeasureTrVertCur.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "kit/TabStops.h"
#include "platform/AtomicFile.h"
#include "platform/Host.h"
#include "view/MeasureTexts.h"
#include "view/Skelmora.h"

// The view is held by reference and read again at each rebuild, so it has to outlive the dialog.
CMeasureTrVertCur::CMeasureTrVertCur(CSkelmora& view, QWidget* parent) : CFixMinSizeDlg(parent), m_View(view)
{
    setWindowTitle(QStringLiteral("Measure Traces at Vertical Cursors"));
    setObjectName(QStringLiteral("CMeasureTrVertCur"));
    resize(560, 360);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Samples either side of cursor"), this));
    m_pHalfWidth = new QSpinBox(this);
    m_pHalfWidth->setRange(0, 1000000);
    top->addWidget(m_pHalfWidth);
    m_pLabel = new QLabel(this);
    top->addWidget(m_pLabel, 1);
    layout->addLayout(top);
    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_pText, 1);
    auto* buttons = new QHBoxLayout;
    m_pCopy = new QPushButton(QStringLiteral("Copy"), this);
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    auto* wider = new QPushButton(QStringLiteral("<>"), this);
    auto* narrower = new QPushButton(QStringLiteral("><"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {m_pCopy, save, wider, narrower, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(m_pCopy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Text()); });
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(wider, &QPushButton::clicked, this, [this] { SetTabStop(m_TabStop + 16); });
    connect(narrower, &QPushButton::clicked, this, [this] { SetTabStop(std::max(16, m_TabStop - 16)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pHalfWidth, &QSpinBox::editingFinished, this, [this] {
        // Leaving the box without a change also ends editing; the comparison spares a rebuild
        // then.
        if (m_pHalfWidth->value() != m_HalfWidth) {
            m_HalfWidth = m_pHalfWidth->value();
            BuildText();
        }
    });
    SetTabStop(m_TabStop);
    BuildText();
}

// The tab stop only grows here: from 48, a fitting width of 40 leaves 48 and one of 64 gives 64.
// Columns narrowed by hand below the fitting width therefore widen again at the next rebuild.
void CMeasureTrVertCur::BuildText()
{
    CDataDoc& doc = *m_View.GetDocument();
    // A caller may set m_HalfWidth and then call this, so the box follows the member. setValue
    // does not emit editingFinished, so no second rebuild starts.
    m_pHalfWidth->setValue(m_HalfWidth);
    std::vector<double> times;
    for (int i = 0; i < m_View.GetNumVertCursors(); ++i)
        times.push_back(m_View.GetVertCursorTime(i));
    // Holds zero-based trace numbers, with hidden traces left out.
    std::vector<int> shown;
    for (int t = 0; t < std::min(m_View.GetNumTraces(), kViewMaxTraces); ++t)
        if (m_View.IsTraceVisible(t))
            shown.push_back(t);
    m_pLabel->setText(QString::fromStdString(MeasureTracesAtCursorsLabel(m_HalfWidth, doc.GetSampleInterval())));
    const QString text = QString::fromStdString(MeasureTracesAtCursorsText(doc, times, m_HalfWidth, shown));
    m_pText->setPlainText(text);
    // The columns line up whatever the labels: the tab stops clear the widest cell by two characters.
    SetTabStop(std::max(m_TabStop, TabStops::Fitting(m_pText, text)));
}

// Turns the widget's newlines into CR LF for the clipboard and the saved file.
QString CMeasureTrVertCur::Text() const
{
    return m_pText->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The width is kept in dialog units so that the buttons can step it by 16; 48 units come to 12
// average characters.
void CMeasureTrVertCur::SetTabStop(int dialogUnits)
{
    m_TabStop = dialogUnits;
    // A dialog unit is a quarter of the average character width.
    m_pText->setTabStopDistance(QFontMetrics(m_pText->font()).averageCharWidth() * dialogUnits / 4.0);
}

void CMeasureTrVertCur::OnSave()
{
    FileDialogSpec spec;
    spec.filter = "text (.txt)|*.txt|all files|*.*||";
    spec.defaultExt = "txt";
    const std::optional<std::string> path = Host().ChooseSaveFile(spec);
    // No path means that no file was chosen, and nothing is written.
    if (!path)
        return;
    try {
        // The text becomes UTF-8, so size() counts bytes and not characters: a micro sign takes
        // two.
        const std::string text = Text().toStdString();
        CAtomicFile file(*path);
        file.Write(text.data(), text.size());
        // Commit comes last, once the whole text is written. An exception from any of these steps
        // skips the rest and ends in the message box, with the table still open.
        file.Commit();
    } catch (const std::exception& e) {
        Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
    }
}
