#pragma once
// CConcatGaps: the "Concatenate Gaps" dialog: only the transform controls (comment, Write new file,
// batch, Save and Load).
#include "transforms/ConcatGapsSettings.h"
#include "transforms/TransformDlg.h"

class CConcatGaps : public CTransformDlg {
    Q_OBJECT
public:
    explicit CConcatGaps(QWidget* parent = nullptr);

    CConcatGapsSettings m_Settings;

protected:
    bool OnInitDialog() override;
};
