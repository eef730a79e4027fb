#pragma once
// A group of radio buttons exchanged as the index of the checked one (a dialog's choice member).
#include <QRadioButton>

#include "kit/DataExchange.h"

inline void DDX_RadioIndex(CDataExchange* pDX, QRadioButton* const* buttons, int count, int& value)
{
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < count; ++i)
            if (buttons[i]->isChecked())
                value = i;
    } else if (value >= 0 && value < count) {
        buttons[value]->setChecked(true);
    }
}
