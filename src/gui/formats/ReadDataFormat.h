#pragma once
// CReadDataFormat ("Read Data Format"): shows a table of text cells read by its caller and asks how
// many top rows and left columns to skip and how X and Y columns alternate. "DLC" sets the usual
// DeepLabCut layout. The dialog can be made larger than its opening size, never smaller.
#include "kit/ResizableDlg.h"
#include "formats/ReaderQuestions.h"

class CEditEnter;
class QLabel;
class QPushButton;
class QTableView;

class CReadDataFormat : public CResizableDlg {
    Q_OBJECT
public:
    explicit CReadDataFormat(QWidget* parent = nullptr);
    ~CReadDataFormat() override;

    // The source table and the five numbers: the caller fills the table (and may preset the
    // numbers) before the dialog runs and reads the numbers after OK.
    CReadDataFormatSettings m_Format;

    enum EEdit { kTopRows, kLeftColumns, kBeforeX, kBetweenXY, kAfterY };
    CEditEnter* Edit(EEdit e) const { return m_pEdits[e]; }
    QTableView* Grid() const { return m_pGrid; }
    QLabel* RowsText() const { return m_pRows; }
    QLabel* ColumnsText() const { return m_pColumns; }
    QPushButton* DlcButton() const { return m_pDlc; }

public slots:
    void OnBnClickedDlc();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    class CSourceModel;

    CEditEnter* m_pEdits[5] = {};
    QTableView* m_pGrid = nullptr;
    CSourceModel* m_pModel = nullptr;
    QLabel* m_pRows = nullptr;
    QLabel* m_pColumns = nullptr;
    QPushButton* m_pDlc = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
};
