#pragma once
// CAcqOutputFile ("Output Source File"): picks one of the documents open in the main window as the
// waveform played on the board's outputs. The recording document itself is never listed, nor a
// document without a file (it could not be found again at the next start). Without any document to
// offer it says so and ends as cancelled; OK without a selection asks for one and stays open. The
// dialog owns neither the listed documents nor the chosen one.
#include <vector>

#include "kit/ExTooltipDialog.h"

class CDataDoc;
class QListWidget;

class CAcqOutputFile : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CAcqOutputFile(QWidget* parent = nullptr);

    QListWidget* List() const { return m_lbFiles; }

    std::vector<CDataDoc*> m_arDocs;   // the documents listed, in list order
    QListWidget* m_lbFiles = nullptr;
    const CDataDoc* m_pExclude = nullptr;   // set by the caller
    CDataDoc* m_pChosen = nullptr;          // the choice after OK

protected:
    bool OnInitDialog() override;
    void accept() override;
};
