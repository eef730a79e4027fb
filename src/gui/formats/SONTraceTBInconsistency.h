#pragma once
// CSONTraceTBInconsistency ("CED File Variable Sample Rate"): the traces of a Spike2 file recorded
// at different sample intervals, sixteen to a page, each with its interval in clock ticks and its
// interpolation factor on the common grid; the user ticks the traces to load. OK needs one ticked.
#include "formats/PageSelector.h"
#include "kit/ExTooltipDialog.h"
#include "formats/ReaderQuestions.h"

class CEditEnter;
class QCheckBox;
class QPushButton;

class CSONTraceTBInconsistency : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CSONTraceTBInconsistency(QWidget* parent = nullptr);

    // The traces offered: the caller sets them before the dialog runs and reads the keep flags
    // after OK.
    CSONTraceTBInconsistencySettings m_Rates;

    CPageSelector* PageSelector() const { return m_pPages; }
    QCheckBox* KeepCheck(int row) const { return m_pKeep[row]; }
    CEditEnter* DivideEdit(int row) const { return m_pDivide[row]; }
    CEditEnter* InterpolationEdit(int row) const { return m_pInterpolation[row]; }
    CEditEnter* BasalIntervalEdit() const { return m_pBasal; }
    QPushButton* OkButton() const { return m_pOK; }

public slots:
    void accept() override;
    void OnPageChanged(int page);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The trace of a row on the page shown, or -1 when the row holds none.
    int TraceOfRow(int row) const;
    void ShowPage();

    int m_Page = 0;
    CPageSelector* m_pPages = nullptr;
    QCheckBox* m_pKeep[CPageSelector::kRowsPerPage] = {};
    CEditEnter* m_pDivide[CPageSelector::kRowsPerPage] = {};
    CEditEnter* m_pInterpolation[CPageSelector::kRowsPerPage] = {};
    CEditEnter* m_pBasal = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
};
