#include "view/EventFromCursors.h"
#include "view/EventFromMouse.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// A spin box that shows channels 0 to 25 as the letters a to z.
class CEventLetterSpin : public QSpinBox {
public:
    explicit CEventLetterSpin(QWidget* parent) : QSpinBox(parent) { setRange(0, 25); }

protected:
    QString textFromValue(int value) const override { return QString(QChar('a' + value)); }
    int valueFromText(const QString& text) const override
    {
        const QString t = text.trimmed().toLower();
        return t.size() == 1 && t[0] >= QLatin1Char('a') && t[0] <= QLatin1Char('z') ? t[0].unicode() - 'a' : value();
    }
    QValidator::State validate(QString& input, int&) const override
    {
        const QString t = input.trimmed().toLower();
        if (t.isEmpty())
            return QValidator::Intermediate;
        return t.size() == 1 && t[0] >= QLatin1Char('a') && t[0] <= QLatin1Char('z') ? QValidator::Acceptable
                                                                                     : QValidator::Invalid;
    }
};

}   // namespace

QSpinBox* NewEventLetterSpin(QWidget* parent)
{
    return new CEventLetterSpin(parent);
}

CEventFromCursors::CEventFromCursors(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Cursor Events"));
    setObjectName(QStringLiteral("CEventFromCursors"));
    auto* form = new QFormLayout(this);
    m_pChan = NewEventLetterSpin(this);
    m_pChan->setToolTip(QStringLiteral("Event channel"));
    form->addRow(QStringLiteral("Event channel (a - z)"), m_pChan);
    m_pStart = new QSpinBox(this);
    m_pStart->setRange(1, 65535);
    form->addRow(QStringLiteral("Start event cursor ID"), m_pStart);
    m_pEnd = new QSpinBox(this);
    m_pEnd->setRange(1, 65535);
    form->addRow(QStringLiteral("End event cursor ID"), m_pEnd);
    m_pTrace = new QSpinBox(this);
    form->addRow(QStringLiteral("Parent data trace ID"), m_pTrace);
    m_pDefault = new QCheckBox(QStringLiteral("Use as default"), this);
    form->addRow(m_pDefault);
    auto* note = new QLabel(QStringLiteral("NOTE: for repeated event insertion on the same channel, select Use as "
                                           "default above, and display the Event toolbar (View menu)."),
                            this);
    note->setWordWrap(true);
    form->addRow(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEventFromCursors::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEventFromCursors::reject);
}

int CEventFromCursors::DoModal()
{
    m_pChan->setValue(m_Chan);
    m_pStart->setValue(m_StartCursor);
    m_pEnd->setValue(m_EndCursor);
    m_pTrace->setRange(1, std::max(1, m_NumTraces));
    m_pTrace->setValue(m_Trace);
    m_pDefault->setChecked(m_UseDefaults != 0);
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CEventFromCursors::accept()
{
    m_Chan = m_pChan->value();
    m_StartCursor = m_pStart->value();
    m_EndCursor = m_pEnd->value();
    m_Trace = m_pTrace->value();
    m_UseDefaults = m_pDefault->isChecked() ? 1 : 0;
    QDialog::accept();
}
