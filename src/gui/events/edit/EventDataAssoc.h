#pragma once
// CEventDataAssoc ("Change Parent Trace"): a channel's parent trace (trace 0 in the edit: none), label
// and description.
#include "events/edit/EventBaseDlg.h"

class CEventDataAssoc : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventDataAssoc(QWidget* parent = nullptr);
};
