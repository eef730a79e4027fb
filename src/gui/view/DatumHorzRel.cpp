#include "view/DatumHorzRel.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "kit/EditEnter.h"
#include "view/RadioIndex.h"

CDatumHorzRel::CDatumHorzRel(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Horizontal Datum Line (Relative)"));
    m_pTrace = new CEditEnter(this);
    m_pStart = new CEditEnter(this);
    m_pEnd = new CEditEnter(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Trace ID"), this), 0, 0);
    grid->addWidget(m_pTrace, 0, 1);
    grid->addWidget(new QLabel(tr("Start cursor ID"), this), 1, 0);
    grid->addWidget(m_pStart, 1, 1);
    grid->addWidget(new QLabel(tr("End cursor ID"), this), 2, 0);
    grid->addWidget(m_pEnd, 2, 1);
    auto* group = new QGroupBox(tr("Horizontal cursor location"), this);
    auto* g = new QGridLayout(group);
    static const char* const kChoices[] = {"Mean + s.d. *", "Mean + pos pk *", "Mean + neg pk *"};
    static const char* const kTips[] = {
        "Position horizontal cursor at mean + (standard deviation between vertical cursors mulitplied by factor).",
        "Position horizontal cursor at mean + (posivite peak value between vertical cursors mulitplied by factor).",
        "Position horizontal cursor at mean + (negative peak value between vertical cursors mulitplied by factor).",
    };
    for (int i = 0; i < 3; ++i) {
        m_pChoice[i] = new QRadioButton(tr(kChoices[i]), group);
        m_pFactor[i] = new CEditEnter(group);
        g->addWidget(m_pChoice[i], i, 0);
        g->addWidget(m_pFactor[i], i, 1);
        AddToolTip(m_pChoice[i], tr(kTips[i]));
        AddToolTip(m_pFactor[i], tr("Enter multiplication factor for choice of relative horizontal cursor position."));
    }
    grid->addWidget(group, 3, 0, 1, 2);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(box, 4, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AddToolTip(m_pTrace, tr("Enter trace ID relative to which to position horziontal cursor."));
    AddToolTip(m_pStart, tr("Enter ID of cursor defining start of measurement region."));
    AddToolTip(m_pEnd, tr("Enter ID of cursor defining end of measurement region."));
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Accept dialog entries and return."));
    AddToolTip(box->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
}

bool CDatumHorzRel::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    return true;
}

void CDatumHorzRel::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_pTrace, m_TraceID);
    DDX_Text(pDX, m_pStart, m_StartCursorID);
    DDX_Text(pDX, m_pEnd, m_EndCursorID);
    DDX_RadioIndex(pDX, m_pChoice, 3, m_Choice);
    for (int i = 0; i < 3; ++i)
        DDX_Text(pDX, m_pFactor[i], m_Factor[i]);
}
