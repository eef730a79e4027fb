#pragma once
// CDialogBarTT: a bar of controls docked in a window (the recording views' control bar), with
// tooltips for its controls and the dialog data exchange; its controls are filled (UpdateData(false))
// before it is first shown.
#include <QWidget>

#include "kit/DataExchange.h"

class CDialogBarTT : public QWidget {
    Q_OBJECT
public:
    explicit CDialogBarTT(QWidget* parent = nullptr);

    bool UpdateData(bool saveAndValidate = true);
    void AddToolTip(QWidget* control, const QString& text);
    // The tip for the bar's child control of that object name.
    void AddToolTip(const QString& controlName, const QString& text);

protected:
    void showEvent(QShowEvent* e) override;
    virtual void DoDataExchange(CDataExchange* pDX) { (void)pDX; }

private:
    bool m_bInitDone = false;
};
