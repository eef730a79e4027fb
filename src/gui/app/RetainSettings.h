#pragma once
// CRetainSettings ("Retain Current Settings"): which settings of the active view the template open
// mode carries into the next file opened. Each box is exchanged directly with its flag in the
// program-wide RetainFlags; "All" and "None" write the flags at once, so the caller keeps a copy of
// the flags and puts it back unless the result is IDOK.
#include <QDialog>
#include <array>

#include "app/Globals.h"

class QCheckBox;

class CRetainSettings : public QDialog {
    Q_OBJECT
public:
    explicit CRetainSettings(QWidget* parent = nullptr);

    int DoModal();   // IDOK or IDCANCEL

    QCheckBox* Box(int flag) const { return m_Boxes[flag]; }

public slots:
    void OnBnClickedAll() { SetAll(1); }
    void OnBnClickedNone() { SetAll(0); }
    void accept() override;

private:
    void SetAll(int value);
    void FlagsToBoxes();

    std::array<QCheckBox*, kRetainFlagCount> m_Boxes{};
};
