/*
 * Builds a dialog that lets the user pick or type a serial device path. DiscoverPorts supplies the
 * ports, the constructor turns each into a text with Entry, and accept compares the final text
 * with those same texts to get back the path and description. Whatever matches no entry is taken
 * as a typed path.
 */
#include "acquisition/arduino/ComPortID.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

CComPortID::CComPortID(const std::vector<cPort>& ports, QWidget* parent) : QDialog(parent), m_Ports(ports)
{
    setWindowTitle(QStringLiteral("Identify Arduino Com Port"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Ports:"), this));
    m_pPorts = new QComboBox(this);
    m_pPorts->setObjectName(QStringLiteral("3257"));
    m_pPorts->setEditable(true);
    m_pPorts->setInsertPolicy(QComboBox::NoInsert);
    int sel = 0;
    for (std::size_t i = 0; i < m_Ports.size(); ++i) {
        const QString entry = Entry(m_Ports[i]);
        // There is no break, so with several matches the last one is selected; with none, the
        // first entry stays chosen.
        if (entry.contains(QStringLiteral("Arduino"))) sel = int(i);
        m_pPorts->addItem(entry);
    }
    if (m_Ports.empty())
        m_pPorts->setEditText(QString());
    else
        m_pPorts->setCurrentIndex(sel);
    m_pPorts->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyACM0"));
    column->addWidget(m_pPorts);
    column->addWidget(new QLabel(
        QStringLiteral("Make sure Arduino is plugged in, and check COM port in Device manage if necessary."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = buttons->button(QDialogButtonBox::Ok);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CComPortID::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CComPortID::reject);
    // Nothing to open without a path.
    const auto follow = [this] { m_pOk->setEnabled(!m_pPorts->currentText().trimmed().isEmpty()); };
    connect(m_pPorts, &QComboBox::editTextChanged, this, follow);
    // Called once by hand, since the connection above only reports later edits.
    follow();
}

std::vector<CComPortID::cPort> CComPortID::DiscoverPorts()
{
    std::vector<cPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QString description = info.description();
        // The manufacturer is added only if the description does not already contain it, so it is
        // not shown twice.
        if (!info.manufacturer().isEmpty() && !description.contains(info.manufacturer()))
            description =
                description.isEmpty() ? info.manufacturer() : description + QStringLiteral(", ") + info.manufacturer();
        ports.push_back({info.systemLocation(), description});
    }
    return ports;
}

QString CComPortID::Entry(const cPort& port)
{
    // The description in angle brackets, when the system gives one.
    if (port.m_Description.isEmpty()) return port.m_Path;
    return port.m_Path + QStringLiteral(" <") + port.m_Description + QStringLiteral(">");
}

unsigned CComPortID::PortNumber(const QString& path)
{
    // Walks back over the trailing digits: "/dev/ttyUSB12" gives 12. Without digits the rest is
    // empty and toUInt returns 0, as it does for a number too large for unsigned.
    qsizetype i = path.size();
    while (i > 0 && path[i - 1].isDigit()) --i;
    return path.mid(i).toUInt();
}

void CComPortID::accept()
{
    const QString text = m_pPorts->currentText().trimmed();
    if (text.isEmpty()) return;
    m_strPath = text;
    m_strPortName.clear();
    // Only the full entry text matches. A bare path typed by hand is kept as it is, with an empty
    // description, even if a listed port that has a description uses that path.
    for (const cPort& p : m_Ports)
        if (text == Entry(p)) {
            m_strPath = p.m_Path;
            m_strPortName = p.m_Description;
        }
    QDialog::accept();
}
