#pragma once
// CFileNewAvg: the "Average File and Trace Selection" dialog of File > New > From average: the open
// documents (several chosen), the traces to process and the new file's comment. OK needs at least
// two files and a trace list.
#include <vector>

#include "kit/ExTooltipDialog.h"

class CDataDoc;
class CEditEnter;
class QListWidget;
class QPlainTextEdit;

class CFileNewAvg : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CFileNewAvg(QWidget* parent = nullptr);

    void accept() override;

    std::vector<CDataDoc*> m_OpenDocs;   // every open document, in list order
    std::vector<int> m_Selected;         // the chosen rows, filled on OK
    std::string m_Traces = "1";
    std::string m_Comment;
    QListWidget* m_pFiles = nullptr;
    CEditEnter* m_pTraces = nullptr;
    QPlainTextEdit* m_pComment = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
