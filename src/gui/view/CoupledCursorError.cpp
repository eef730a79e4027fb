#include "view/CoupledCursorError.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "view/RadioIndex.h"

CCoupledCursorError::CCoupledCursorError(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Coupled Cursor Error"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("A coupled cursor is moving offscreen. Do you want to:"), this));
    static const char* const kTexts[] = {"temporarily uncouple the cursor", "place the cursor at the edge of the screen",
                                         "abandon the move", "delete the cursor"};
    for (int i = 0; i < 4; ++i) {
        m_pChoice[i] = new QRadioButton(tr(kTexts[i]), this);
        layout->addWidget(m_pChoice[i]);
        AddToolTip(m_pChoice[i], tr("Click to select this option."));
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Close dialog."));
}

bool CCoupledCursorError::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    return true;
}

void CCoupledCursorError::DoDataExchange(CDataExchange* pDX)
{
    DDX_RadioIndex(pDX, m_pChoice, 4, m_Choice);
}
