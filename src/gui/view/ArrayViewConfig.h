#pragma once
// CArrayViewConfig ("Configure Trace Matrix View"): the matrix view's layout: rows and columns (1 to
// 100), trace order (by rows or by columns), the starting cell (1 to 100) and blank corners, beside
// the number of traces of the recording (read only). Setting blank corners moves a starting cell of 1
// to 2. A number typed outside its range is refused with the range message and the dialog stays.
#include "kit/ExTooltipDialog.h"

class CEditEnter;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CArrayViewConfig : public CExTooltipDialog {
    Q_OBJECT
public:
    CArrayViewConfig(int numTraces, QWidget* parent = nullptr);

    // In and out: rows, columns, order (0 by rows, 1 by columns), starting cell (one-based), corners.
    int m_Rows = 1;
    int m_Cols = 1;
    int m_Order = 0;
    int m_StartCell = 1;
    bool m_BlankCorners = false;

    // 1 for OK, 2 for Cancel.
    int DoModal();

    CEditEnter* RowsEdit() const { return m_pRows; }
    CEditEnter* ColsEdit() const { return m_pCols; }
    QRadioButton* ByRowsButton() const { return m_pByRows; }
    QRadioButton* ByColumnsButton() const { return m_pByCols; }
    CEditEnter* StartCellEdit() const { return m_pStart; }
    QCheckBox* BlankCornersCheck() const { return m_pCorners; }
    QLineEdit* TraceCountEdit() const { return m_pShown; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pRows = nullptr;
    CEditEnter* m_pCols = nullptr;
    QRadioButton* m_pByRows = nullptr;
    QRadioButton* m_pByCols = nullptr;
    CEditEnter* m_pStart = nullptr;
    QCheckBox* m_pCorners = nullptr;
    QLineEdit* m_pShown = nullptr;
};
