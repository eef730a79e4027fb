/*
 * Asks for one of four drawing orders and, for the two that work by colour group, up to five
 * colours. The caller fills the offered colours, current layers, order and m_bByEventColour before
 * the dialog starts; OnInitDialog turns them into list entries and selections, and DoDataExchange
 * moves the state between members and controls both ways. The result is m_Layering and m_LayerSel,
 * whose entries are indexes into m_Colours with -1 for none.
 */
#include "scopes/ScopeViewColourLayers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "graphs/GraphPaint.h"
#include "kit/MessageBox.h"
#include "view/RadioIndex.h"

CScopeViewColourLayers::CScopeViewColourLayers(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Colour Layering"));
    auto* grid = new QGridLayout(this);
    const QString radioText[4] = {tr("Time sequence: last on top"), tr("Time sequence: first on top"),
                                  tr("Colour group layers"), tr("Only show selected")};
    const QString radioTip[4] = {
        tr("Draw in acquisition order (last on top)"), tr("Draw in reverse acquisition order (first on top)"),
        tr("Draw in colour groups in order selected by drop-down lists below. Unspecified colours drawn first "
           "(bottom layer)."),
        tr("Draw in colour groups in order selected by drop-down lists below. Unspecified colours not drawn.")};
    for (int i = 0; i < 4; ++i) {
        m_pRadio[i] = new QRadioButton(radioText[i], this);
        m_pRadio[i]->setObjectName(QStringLiteral("layering%1").arg(i));
        grid->addWidget(m_pRadio[i], i, 0, 1, 3);
        AddToolTip(m_pRadio[i], radioTip[i]);
        // clicked comes from the user only, not from the exchange setting a button. m_Layering is
        // stored at once because EnableLists decides from it.
        connect(m_pRadio[i], &QRadioButton::clicked, this, [this, i] {
            m_Layering = i;
            EnableLists();
        });
    }
    const QString listText[5] = {tr("Top (1st)"), tr("2nd"), tr("3rd"), tr("4th"), tr("5th")};
    for (int i = 0; i < 5; ++i) {
        m_pList[i] = new QComboBox(this);
        m_pList[i]->setObjectName(QStringLiteral("layer%1").arg(i));
        m_pList[i]->setEnabled(false);
        m_pReset[i] = new QPushButton(tr("Reset"), this);
        m_pReset[i]->setObjectName(QStringLiteral("reset%1").arg(i));
        // Buttons in a dialog are auto-default in Qt, so Enter could otherwise press a Reset
        // button.
        m_pReset[i]->setAutoDefault(false);
        grid->addWidget(new QLabel(listText[i], this), 4 + i, 0);
        grid->addWidget(m_pList[i], 4 + i, 1);
        grid->addWidget(m_pReset[i], 4 + i, 2);
        AddToolTip(m_pList[i], tr("Select colour for this layer. Duplicates ignored."));
        AddToolTip(m_pReset[i], tr("Reset colour selection to none."));
        connect(m_pReset[i], &QPushButton::clicked, this, [this, i] {
            m_pList[i]->setCurrentIndex(-1);
            UpdateData(true);
        });
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(box, 9, 0, 1, 3);
    connect(box, &QDialogButtonBox::accepted, this, &CScopeViewColourLayers::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CScopeViewColourLayers::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // Without event colours the two group orders cannot be chosen, and the lists stay empty and
    // disabled as the constructor left them.
    if (!m_bByEventColour) {
        m_pRadio[2]->setEnabled(false);
        m_pRadio[3]->setEnabled(false);
        UpdateData(false);
        return true;
    }
    EnableLists();
    for (QComboBox* list : m_pList) {
        // Entry k stands for m_Colours[k], so the list's index can be stored in m_LayerSel as it
        // is, while its label counts from 1.
        for (std::size_t k = 0; k < m_Colours.size(); ++k) {
            QPixmap swatch(40, 12);
            swatch.fill(GraphColour(m_Colours[k]));
            list->addItem(QIcon(swatch), QString::number(int(k) + 1), QVariant::fromValue(uint(m_Colours[k])));
        }
        // Adding the first entry to an empty combo box selects it, which would look like a choice
        // the user made.
        list->setCurrentIndex(-1);
    }
    // The top layer goes into the first list; colours no longer offered use no list.
    int next = 0;
    // The layers are stored bottom first, hence the reverse walk. With layers red, blue and
    // offered colours blue, green, red, the first list gets index 0 (blue, on top) and the second
    // index 2 (red).
    for (auto it = m_LayerColours.rbegin(); it != m_LayerColours.rend() && next < 5; ++it) {
        const auto found = std::find(m_Colours.begin(), m_Colours.end(), *it);
        if (found != m_Colours.end()) m_LayerSel[next++] = int(found - m_Colours.begin());
    }
    UpdateData(false);
    return true;
}

void CScopeViewColourLayers::DoDataExchange(CDataExchange* pDX)
{
    DDX_RadioIndex(pDX, m_pRadio, 4, m_Layering);
    for (int i = 0; i < 5; ++i) {
        // On loading, an index past the end of a list, such as in a list left empty, becomes no
        // selection.
        if (pDX->m_bSaveAndValidate)
            m_LayerSel[i] = m_pList[i]->currentIndex();
        else
            m_pList[i]->setCurrentIndex(m_LayerSel[i] < m_pList[i]->count() ? m_LayerSel[i] : -1);
    }
}

void CScopeViewColourLayers::EnableLists()
{
    const bool groups = m_bByEventColour && (m_Layering == 2 || m_Layering == 3);
    for (int i = 0; i < 5; ++i) {
        // More lists than colours would be of no use: with three colours only the first three are
        // enabled.
        const bool on = groups && i < int(m_Colours.size());
        m_pList[i]->setEnabled(on);
        m_pReset[i]->setEnabled(on);
    }
}

void CScopeViewColourLayers::accept()
{
    if (!UpdateData(true)) return;
    // Tested after UpdateData, which has just read m_LayerSel from the lists. Returning without
    // the base call keeps the dialog open.
    if (m_Layering == 3 && std::all_of(std::begin(m_LayerSel), std::end(m_LayerSel), [](int k) { return k < 0; })) {
        AfxMessageBox(tr("You have chose 'Only show selected', but no colours are selected"), MB_ICONSTOP, QString(),
                      this);
        return;
    }
    CExTooltipDialog::accept();
}
