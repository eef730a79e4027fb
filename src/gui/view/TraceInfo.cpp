/*
 * Shows the text of one trace at a time and, for files of type kFileTypeFloat, stores edits back
 * into the document. The spin box drives ShowTrace, which sets m_Trace; OnApply then writes the
 * text to that trace. Line ends are converted on both ways, between "\r\n" in the document and
 * "\n" in the editor.
 */
#include "view/TraceInfo.h"

#include <QDialogButtonBox>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/FileTypes.h"
#include "doc/DataDoc.h"

CTraceInfo::CTraceInfo(CDataDoc& doc, QWidget* parent) : QDialog(parent), m_Doc(doc)
{
    setWindowTitle(QStringLiteral("Trace Information"));
    setObjectName(QStringLiteral("CTraceInfo"));
    resize(420, 260);
    m_bEditable = doc.GetFileType() == kFileTypeFloat;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Trace"), this));
    m_pTrace = new QSpinBox(this);
    // The lower limit of 1 keeps the range valid for a document without traces, for which
    // ShowTrace returns early and the text stays empty.
    m_pTrace->setRange(1, std::max(1, doc.GetNumTraces()));
    m_pTrace->setToolTip(QStringLiteral("Set ID of trace whose information you wish to see"));
    top->addWidget(m_pTrace);
    top->addStretch(1);
    layout->addLayout(top);
    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(!m_bEditable);
    layout->addWidget(m_pText, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pApply = box->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    m_pApply->setToolTip(QStringLiteral("Apply edit changes to the data. The file must still be saved to store permanently."));
    m_pApply->setEnabled(m_bEditable);
    layout->addWidget(box);
    // accept is virtual, so connecting the base class's function still runs the override below,
    // which stores the text first.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pApply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_pTrace, &QSpinBox::valueChanged, this, [this](int v) { ShowTrace(v - 1); });
    ShowTrace(0);
}

void CTraceInfo::ShowTrace(int trace)
{
    if (trace < 0 || trace >= m_Doc.GetNumTraces())
        return;
    m_Trace = trace;
    // setValue emits valueChanged and so calls this method again. The inner call finds the box
    // already right and goes no deeper.
    if (m_pTrace->value() != trace + 1)
        m_pTrace->setValue(trace + 1);
    m_pText->setPlainText(QString::fromStdString(m_Doc.GetTraceText(trace)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CTraceInfo::OnApply()
{
    // The second test also covers a document without traces, where m_Trace is still 0.
    if (!m_bEditable || m_Trace >= m_Doc.GetNumTraces())
        return;
    m_Doc.SetTraceText(m_Trace, m_pText->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString());
}

void CTraceInfo::accept()
{
    OnApply();
    QDialog::accept();
}
