#pragma once
// The board chooser (CDTBoard: the boards found, one chosen by name) and the board's capabilities
// (CAcqHardware: A/D and D/A columns, read only).
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class CDTHost;
class QComboBox;
class QLabel;
class QLineEdit;

class CDTBoard : public QDialog {
    Q_OBJECT
public:
    // names: the boards, the first selected; noDevice: no comedi device was found (the dialog says
    // so above the list).
    CDTBoard(const std::vector<std::string>& names, bool noDevice, QWidget* parent = nullptr);
    std::string GetBoard() const;
    QComboBox* Combo() const { return m_pBoard; }
    QLabel* Note() const { return m_pNote; }

private:
    QComboBox* m_pBoard = nullptr;
    QLabel* m_pNote = nullptr;
};

// Runs the chooser over names; the name chosen, or nothing on Cancel.
std::optional<std::string> ChooseDTBoard(const std::vector<std::string>& names, bool noDevice, QWidget* parent);

class CAcqHardware : public QDialog {
    Q_OBJECT
public:
    CAcqHardware(const CDTHost& host, QWidget* parent = nullptr);
    // The field of a control id (2532 ... 2545), or null.
    QLineEdit* Field(int id) const;

private:
    std::vector<std::pair<int, QLineEdit*>> m_Fields;
};
