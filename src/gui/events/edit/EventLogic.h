#pragma once
// CEventLogic ("Source/dest"): the AND, OR, XOR, NOT, EQUALS or AND NOT of event channels into a
// destination channel. The command sets the mode; NOT and EQUALS show one source only, AND NOT names
// its second channel "AND NOT".
#include "events/edit/EventBaseDlg.h"

class CEventLogicSettings;

class CEventLogic : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventLogic(int mode, QWidget* parent = nullptr);
    CEventLogicSettings& Settings() const;

protected:
    bool OnInitDialog() override;
    // Refuses a locked destination and, for the modes of two or more sources, equal Source 1 and
    // Source 2 ("The source channels must be different.").
    void accept() override;
};
