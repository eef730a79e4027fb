#pragma once
// CFreeForm3D ("3D Graph and Cluster: External Data"): a spreadsheet of numeric columns pasted from
// the clipboard, loaded from a text file or dropped on the window, shown in a grid and at the same
// time as the data sets of the 3-D graph-and-cluster dialog: pick three columns for the axes,
// select and colour points, cluster the rows, list the cluster numbers as a new column, write the
// cluster colours into an event channel of the active recording, copy or save the sheet as text.
#include "graphs/Gl3DSheet.h"
#include "graphs/gl/Generic3DSelGraph.h"

class QTableView;
class CFreeForm3DModel;

class CFreeForm3D : public CGeneric3DSelGraph {
    Q_OBJECT
public:
    explicit CFreeForm3D(QWidget* parent = nullptr);
    ~CFreeForm3D() override;

    // Adds text as the paste mode says (replace, or add columns).
    void AddData(const std::string& text);
    // Reads a file (at most 100,000 lines) and adds it; false when it cannot be opened.
    bool LoadFile(const QString& path);
    bool DropFile(const QString& path);
    std::string GetSheetText() const;
    const CSheetColumns& Columns() const { return m_Columns; }
    const std::vector<COLORREF>& Colours() const { return m_Colours; }
    void SetPasteMode(int mode);   // 0 replace, 1 add columns

    // Handlers.
    void OnPaste();
    void OnLoad();
    void OnCopySheet();
    void OnSaveSheet();
    void OnList();
    void OnWrite();
    void OnDeleteColumn();
    void OnDeleteRow();

    QTableView* Grid() const { return m_pGrid; }
    QLineEdit* RowsDisplay() const { return m_pRows; }
    QLineEdit* ColumnsDisplay() const { return m_pCols; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void RefreshGrid();
    void GraphSpreadsheet(bool resetColours);

    CSheetColumns m_Columns;
    std::vector<COLORREF> m_Colours;
    int m_nPasteMode = 0;
    CFreeForm3DModel* m_pModel = nullptr;
    QTableView* m_pGrid = nullptr;
    QLineEdit* m_pRows = nullptr;
    QLineEdit* m_pCols = nullptr;
    QRadioButton* m_pMode[2] = {};
    QPushButton* m_pButtons[8] = {};
};
