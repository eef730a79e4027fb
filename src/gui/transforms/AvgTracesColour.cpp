/*
 * Shows the colour sets found in the document and lets the user choose whether to write their SD
 * traces. The sets are built into m_Settings when the dialog opens, and the count and the text are
 * both taken from there. They are read-only, so the check box is the one value this class
 * exchanges.
 */
#include "transforms/AvgTracesColour.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

CAvgTracesColour::CAvgTracesColour(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Average Traces by Colour"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Number of colour sets"), this));
    m_pSetCount = new CEditEnter(this);
    m_pSetCount->SetDlgCtrlID(3614);
    m_pSetCount->setReadOnly(true);
    row->addWidget(m_pSetCount);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Trace sets"), this));
    m_pSets = new QPlainTextEdit(this);
    m_pSets->setReadOnly(true);
    layout->addWidget(m_pSets);
    m_pWriteSD = new QCheckBox(QStringLiteral("Write SD trace"), this);
    layout->addWidget(m_pWriteSD);
    CreateTransformControls(layout, false);
    // The sets belong to this document: no batch and no settings files.
    for (QWidget* w : {static_cast<QWidget*>(m_pBatchCheck), static_cast<QWidget*>(m_pSaveButton),
                       static_cast<QWidget*>(m_pLoadButton)})
        if (w) {
            // Hiding takes the control out of the layout, and disabling keeps it out of use even
            // if it is shown again. The null test allows for a control that was not created.
            w->setVisible(false);
            w->setEnabled(false);
        }
}

bool CAvgTracesColour::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pSets, QStringLiteral("Trace composition of colour sets"));
    AddToolTip(m_pSetCount, QStringLiteral("Number of colour sets detected"));
    AddToolTip(m_pWriteSD, QStringLiteral("Write the SD of each average as a separate trace"));
    // Must come before the count and text below, which describe the sets it builds. With no
    // document, m_Settings stays as it was.
    if (GetDoc()) m_Settings.BuildSets(*GetDoc());
    m_pSetCount->setText(QString::number(m_Settings.m_Sets.size()));
    m_pSets->setPlainText(QString::fromStdString(m_Settings.GetSetListText()));
    UpdateData(false);
    return true;
}

void CAvgTracesColour::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pWriteSD, m_Settings.m_WriteSD);
}
