#pragma once
// CMsgNoShowAgain: a plain notice on the layout of CNotifyNoShowAgain, titled "Notification", with
// OK and Cancel; the caller passes the box's first state and reads m_NoShowAgain after DoModal.
#include "kit/NotifyNoShowAgain.h"

class CMsgNoShowAgain : public CNotifyNoShowAgain {
    Q_OBJECT
public:
    CMsgNoShowAgain(const QString& text, int noShowAgain, QWidget* parent = nullptr)
        : CNotifyNoShowAgain(text, false, tr("Notification"), parent)
    {
        m_NoShowAgain = noShowAgain;
    }
    // QDialog::Accepted or Rejected.
    int DoModal() { return RunModal(); }
};
