#include "frequency/ShowWavelet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "frequency/DWTMap.h"
#include "frequency/WaveletTransform.h"
#include "kit/DataExchange.h"
#include "kit/DlgForm.h"
#include "kit/MessageBox.h"
#include "kit/mEdit.h"
#include "transforms/NewFileFromClipboard.h"

namespace {

// The drawing area: the dialog draws the waveform into it.
class CWavePicture : public QWidget {
public:
    CWavePicture(CShowWavelet* owner, QWidget* parent) : QWidget(parent), m_pOwner(owner)
    {
        setObjectName(QStringLiteral("picture"));
        setMinimumSize(320, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_pOwner->Draw(p, rect().adjusted(0, 0, -1, -1));
    }

private:
    CShowWavelet* m_pOwner;
};

QString WaveletMask()
{
    QString slots16, slots32;
    for (int i = 0; i < 16; ++i) slots16 += QStringLiteral("[0-9]");
    for (int i = 0; i < 32; ++i) slots32 += QStringLiteral("[0-9]");
    return QStringLiteral(
               "r5-[0-9][0-9] /d5-[0-9][0-9] /d4-[0-9][0-9][0-9][0-9] /d3-[0-9][0-9][0-9][0-9][0-9][0-9][0-9]"
               "[0-9] /d2-") +
           slots16 + QStringLiteral(" /d1-") + slots32;
}

}   // namespace

const char* const CShowWavelet::kInitialDigits = "0000000000000000000000000000000000000000000000000000010000000000";

CShowWavelet::CShowWavelet(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Inverse Wavelet "));
    setObjectName(QStringLiteral("CShowWavelet"));
    auto* top = new QVBoxLayout(this);
    m_pTypeCombo = new QComboBox(this);
    m_pTypeCombo->setObjectName(QStringLiteral("type"));
    for (int type = 0; type < kWaveletTypes; ++type)
        m_pTypeCombo->addItem(QString::fromStdString(WaveletDisplayName(type)));
    m_pCoefEdit = new CmEdit(this);
    m_pCoefEdit->setObjectName(QStringLiteral("digits"));
    m_pCoefEdit->setMinimumWidth(560);
    m_pPicture = new CWavePicture(this, this);
    top->addWidget(m_pTypeCombo);
    top->addWidget(new QLabel(QStringLiteral("Enter digits 0-9 in appropriate location:"), this));
    top->addWidget(m_pCoefEdit);
    top->addWidget(m_pPicture, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FormButtonRow(
        *this, this, buttons,
        {FormButton("Save", "Save the inverse discrete wavelet transform as a *.skmr-dat file.", [this] { OnSave(); }),
         FormButton("OK", "Close dialog.", [this] { accept(); })});
    top->addLayout(buttons);
    AddToolTip(m_pTypeCombo, QStringLiteral("Select the desired wavelet type from the drop-down list."));
    AddToolTip(m_pCoefEdit,
               QStringLiteral("Enter digits into the coefficient locations to see the effect on the waveform."));
    connect(m_pTypeCombo, qOverload<int>(&QComboBox::activated), this, [this] { Compute(); });
    connect(m_pCoefEdit, &QLineEdit::textChanged, this, [this] {
        if (m_pCoefEdit->IsInitialised()) Compute();
    });
}

bool CShowWavelet::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    if (m_nWaveletType < 0 || m_nWaveletType >= kWaveletTypes) m_nWaveletType = 0;
    m_strCoefs = QString::fromLatin1(kInitialDigits);
    m_pTypeCombo->setCurrentIndex(m_nWaveletType);
    m_pCoefEdit->Init(WaveletMask(), m_strCoefs);
    FitEditToText(m_pCoefEdit, m_pCoefEdit->text());   // every digit place in sight, in any font
    Compute();
    return true;
}

void CShowWavelet::DoDataExchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate)
        m_nWaveletType = m_pTypeCombo->currentIndex();
    else
        m_pTypeCombo->setCurrentIndex(m_nWaveletType);
    DDX_mEdit(pDX, m_pCoefEdit, m_strCoefs);
}

void CShowWavelet::Compute()
{
    const QString kept = m_strCoefs;
    if (!UpdateData(true)) return;
    if (!InverseWaveletPicture(m_strCoefs.toStdString(), m_nWaveletType, m_Wave, m_fYMax, m_fYMin)) {
        AfxMessageBox(QStringLiteral("No blanks are allowed in the input string"), MB_OK, {}, this);
        m_strCoefs = kept;
        const QSignalBlocker block(m_pCoefEdit);
        m_pCoefEdit->SetText(kept);
        return;
    }
    m_pPicture->update();
}

void CShowWavelet::Draw(QPainter& p, const QRect& frame) const
{
    p.setPen(Qt::black);
    p.drawRect(frame);
    if (m_Wave.empty() || !(m_fYMax > m_fYMin)) return;
    const double xScale = double(frame.width()) / double(m_Wave.size());
    const double yScale = double(frame.height()) / double(m_fYMax - m_fYMin);
    QPolygon line;
    for (std::size_t i = 0; i < m_Wave.size(); ++i)
        line << QPoint(frame.left() + int(std::lround(double(i) * xScale)),
                       int(std::lround(frame.top() + double(m_fYMax - m_Wave[i]) * yScale)));
    p.drawPolyline(line);
}

void CShowWavelet::OnSave()
{
    if (m_Wave.size() != std::size_t(kInverseWaveletLength)) return;
    const std::string name = m_pTypeCombo->itemText(m_nWaveletType).toStdString();
    CreateAndOpenNewDataFile([&](CFile& file) {
        WriteOneTraceFloatFile(file, m_Wave.data(), int(m_Wave.size()), 1.0, double(m_fYMax), double(m_fYMin), name,
                               "Inverse DWT");
        return true;
    });
}
