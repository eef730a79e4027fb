#pragma once
// CBinaryFormat ("Binary File Properties"): the layout of a raw binary file (interleaved traces, the
// sample interval and the sample type), with "Make default" to open later binary files with it
// without asking. Also File > Open options > Set binary defaults, which edits the program-wide
// defaults (EditBinaryDefaults).
#include "kit/ExTooltipDialog.h"
#include "formats/ReaderDialogs.h"

class CEditEnter;
class QCheckBox;
class QPushButton;
class QRadioButton;

class CBinaryFormat : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CBinaryFormat(QWidget* parent = nullptr);

    // The layout edited: the caller sets it before the dialog runs and reads it after OK.
    CBinaryFormatSettings m_Format;

    // Runs the dialog on the program-wide BinaryDefaults and stores all four values back on OK.
    static void EditBinaryDefaults(QWidget* parent = nullptr);

    CEditEnter* TracesEdit() const { return m_pTraces; }
    CEditEnter* IntervalEdit() const { return m_pInterval; }
    QRadioButton* TypeButton(int type) const { return m_pType[type]; }
    QCheckBox* MakeDefaultCheck() const { return m_pMakeDefault; }
    QPushButton* OkButton() const { return m_pOK; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pTraces = nullptr;
    CEditEnter* m_pInterval = nullptr;
    QRadioButton* m_pType[4] = {};
    QCheckBox* m_pMakeDefault = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
};
