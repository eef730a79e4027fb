#pragma once
// CEvParamCombo: a combo box of event measures. Each row shows a measure's name and carries its code;
// the row of code 12, "Variable", can be renamed after the channel's own value name.
#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

class CEvParamCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kVariableCode = 12;
    static constexpr int CB_ERR = -1;

    explicit CEvParamCombo(QWidget* parent = nullptr);

    // One row per code, in order, named by nameOf (the table of event-measure names).
    void Init(const std::vector<int>& codes, const std::function<std::string(int)>& nameOf);
    // The code of the selected row, or CB_ERR.
    int GetSelParam() const;
    // Selects the first row whose text begins with name (case-insensitive), as the measure's own
    // name selects its row: "Time" selects "Time" when that comes before "Time (elap)".
    void SelectParamByName(const QString& name);
    void SelectParam(int code, const std::function<std::string(int)>& nameOf);
    // Renames the "Variable" row, keeping its code and its selection.
    void SetVariableName(const QString& name);
    int GetVariableRow() const { return m_nVariableRow; }

private:
    int m_nVariableRow = -1;
};
