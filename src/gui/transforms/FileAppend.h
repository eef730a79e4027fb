#pragma once
// CFileAppend: the "Append" dialog: the open documents with the primary file's sample rate and
// number of traces are listed; each click on one appends it to the selection (in click order, a
// document may come twice). "Set event section markers" marks each file's start in channel 1.
#include "transforms/FileAppendSettings.h"
#include "transforms/TransformDlg.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;

class CFileAppend : public CTransformDlg {
    Q_OBJECT
public:
    explicit CFileAppend(QWidget* parent = nullptr);

    // A row of the available list was chosen.
    void OnSelChangeAvailable(int row);

    CFileAppendSettings m_Settings;
    QLabel* m_pPrimary = nullptr;
    QListWidget* m_pAvailable = nullptr;
    QCheckBox* m_pSetMarkers = nullptr;
    QPlainTextEdit* m_pSelectedText = nullptr;
    std::vector<CDataDoc*> m_Available;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
};
