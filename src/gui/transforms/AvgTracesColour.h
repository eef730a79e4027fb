#pragma once
// CAvgTracesColour: the "Average Traces by Colour" dialog of Transform > Average traces by colour:
// the colour sets of the document (shown) and whether to write each set's SD too.
#include "transforms/AvgTracesColourSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class QCheckBox;
class QPlainTextEdit;

class CAvgTracesColour : public CTransformDlg {
    Q_OBJECT
public:
    explicit CAvgTracesColour(QWidget* parent = nullptr);

    CAvgTracesColourSettings m_Settings;
    CEditEnter* m_pSetCount = nullptr;
    QPlainTextEdit* m_pSets = nullptr;
    QCheckBox* m_pWriteSD = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
