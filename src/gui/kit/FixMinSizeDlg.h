#pragma once
// CFixMinSizeDlg: a dialog that can be enlarged but never made smaller than its size when it opened,
// with a size grip. A derived dialog may set its own minimum before it opens; it is then kept.
#include <QSize>

#include "kit/ExTooltipDialog.h"

class CFixMinSizeDlg : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CFixMinSizeDlg(QWidget* parent = nullptr);

    void SetMinSize(const QSize& size) { m_MinSize = size; }
    QSize GetMinSize() const { return m_MinSize; }

protected:
    bool OnInitDialog() override;
    void OnFilledSize(const QSize& need) override;

    QSize m_MinSize{-1, -1};   // (-1, -1): not set
    bool m_bMinFromOpening = false;
};
