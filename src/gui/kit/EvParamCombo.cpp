/*
 * Fills a combo box whose rows carry measure codes as item data, so that a selection is read back
 * as a code whatever the row's text says. Init records where the variable row lies, and
 * SetVariableName relies on that position when it replaces the row.
 */
#include "kit/EvParamCombo.h"

CEvParamCombo::CEvParamCombo(QWidget* parent) : QComboBox(parent) {}

void CEvParamCombo::Init(const std::vector<int>& codes, const std::function<std::string(int)>& nameOf)
{
    clear();
    m_nVariableRow = -1;
    for (const int code : codes) {
        addItem(QString::fromStdString(nameOf(code)), code);
        if (code == kVariableCode) m_nVariableRow = count() - 1;
    }
}

int CEvParamCombo::GetSelParam() const
{
    const int row = currentIndex();
    return row < 0 ? CB_ERR : itemData(row).toInt();
}

void CEvParamCombo::SelectParamByName(const QString& name)
{
    // The search stops at the first match; without one the selection stays as it was.
    for (int row = 0; row < count(); ++row) {
        if (itemText(row).startsWith(name, Qt::CaseInsensitive)) {
            setCurrentIndex(row);
            return;
        }
    }
}

void CEvParamCombo::SelectParam(int code, const std::function<std::string(int)>& nameOf)
{
    SelectParamByName(QString::fromStdString(nameOf(code)));
}

void CEvParamCombo::SetVariableName(const QString& name)
{
    if (m_nVariableRow < 0 || m_nVariableRow >= count()) return;
    // Read before the removal, which moves the selection off this row.
    const bool selected = currentIndex() == m_nVariableRow;
    removeItem(m_nVariableRow);
    insertItem(m_nVariableRow, name, kVariableCode);
    if (selected) setCurrentIndex(m_nVariableRow);
}
