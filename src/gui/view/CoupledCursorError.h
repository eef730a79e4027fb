#pragma once
// CCoupledCursorError ("Coupled Cursor Error"): asked when a coupled drag would take cursor lines off
// the screen. m_Choice: 0 temporarily uncouple the cursor (preselected by the caller), 1 place the
// cursor at the edge of the screen, 2 abandon the move, 3 delete the cursor. Closing the dialog
// without OK leaves m_Choice as it was.
#include "kit/ExTooltipDialog.h"

class QRadioButton;

class CCoupledCursorError : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CCoupledCursorError(QWidget* parent = nullptr);

    int m_Choice = 0;
    QRadioButton* Choice(int i) const { return m_pChoice[i]; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QRadioButton* m_pChoice[4] = {};
};
