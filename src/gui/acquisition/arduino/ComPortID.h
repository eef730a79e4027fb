#pragma once
// CComPortID: "Identify Arduino Com Port": the serial ports the system knows, each as its device
// path and description, the last one whose description names the Arduino chosen first. Boards on
// lines the port list does not show (some USB adapters, pseudo-terminals) are reached by typing
// their device path into the list's edit. OK returns the path and the description.
#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QPushButton;

class CComPortID : public QDialog {
    Q_OBJECT
public:
    struct cPort {
        QString m_Path;
        QString m_Description;
    };
    // ports: as discovered, in order (an empty list leaves the edit to the user).
    explicit CComPortID(const std::vector<cPort>& ports, QWidget* parent = nullptr);
    // The serial ports of this computer (QSerialPortInfo).
    static std::vector<cPort> DiscoverPorts();
    // The list entry of a port.
    static QString Entry(const cPort& port);
    // The port number in a device path (its trailing digits; 0 without).
    static unsigned PortNumber(const QString& path);

    QComboBox* Combo() const { return m_pPorts; }
    void accept() override;

    QString m_strPath;       // result: the device path
    QString m_strPortName;   // result: its description (empty when typed)

private:
    std::vector<cPort> m_Ports;
    QComboBox* m_pPorts = nullptr;
    QPushButton* m_pOk = nullptr;
};
