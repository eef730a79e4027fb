#pragma once
// CArrayViewConfig ("Configure Trace Matrix View"): the matrix view's layout: rows and columns (1 to
// 100), trace order (by rows or by columns), the starting cell (1 to 100) and blank corners, beside
// the number of traces of the recording (read only). Setting blank corners moves a starting cell of 1
// to 2.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CArrayViewConfig : public QDialog {
    Q_OBJECT
public:
    CArrayViewConfig(int numTraces, QWidget* parent = nullptr);

    // In and out: rows, columns, order (0 by rows, 1 by columns), starting cell (one-based), corners.
    int m_Rows = 1;
    int m_Cols = 1;
    int m_Order = 0;
    int m_StartCell = 1;
    bool m_BlankCorners = false;

    int DoModal();
    void accept() override;

    QSpinBox* RowsEdit() const { return m_pRows; }
    QSpinBox* ColsEdit() const { return m_pCols; }
    QRadioButton* ByRowsButton() const { return m_pByRows; }
    QRadioButton* ByColumnsButton() const { return m_pByCols; }
    QSpinBox* StartCellEdit() const { return m_pStart; }
    QCheckBox* BlankCornersCheck() const { return m_pCorners; }
    QLineEdit* TraceCountEdit() const { return m_pShown; }

private:
    QSpinBox* m_pRows = nullptr;
    QSpinBox* m_pCols = nullptr;
    QRadioButton* m_pByRows = nullptr;
    QRadioButton* m_pByCols = nullptr;
    QSpinBox* m_pStart = nullptr;
    QCheckBox* m_pCorners = nullptr;
    QLineEdit* m_pShown = nullptr;
};
