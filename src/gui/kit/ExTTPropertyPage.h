#pragma once
// CExTTPropertyPage: a page of a property sheet or wizard (CResizablePropSheet) or of a sheet bar
// (CPropSheetBar), with tooltips for its controls, OnInitDialog before it is first shown and the
// dialog data exchange. The sheet calls OnSetActive when the page is shown and OnKillActive before
// it is left; in a wizard, OnWizardBack/Next/Finish when those buttons are pressed.
#include <QWidget>

#include "kit/DataExchange.h"

class CResizablePropSheet;

class CExTTPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CExTTPropertyPage(const QString& caption = {}, QWidget* parent = nullptr);

    bool UpdateData(bool saveAndValidate = true);
    void AddToolTip(QWidget* control, const QString& text);
    QString GetCaption() const { return m_Caption; }
    void SetCaption(const QString& caption) { m_Caption = caption; }
    // The sheet holding the page (set when it is added), or null.
    CResizablePropSheet* GetSheet() const { return m_pSheet; }
    void SetSheet(CResizablePropSheet* sheet) { m_pSheet = sheet; }

    // Runs OnInitDialog once.
    void EnsureInitialised();

    // Shown: true to accept. Leaving: true to let it go (by default when the exchange succeeds).
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return UpdateData(true); }
    // OK and Cancel of the sheet.
    virtual void OnOK() {}
    virtual void OnCancel() {}
    // Wizard buttons: 0 goes to the neighbouring page, -1 stays, any other value is a page index.
    virtual int OnWizardBack() { return 0; }
    virtual int OnWizardNext() { return 0; }
    // True lets the wizard finish.
    virtual bool OnWizardFinish() { return true; }

protected:
    void showEvent(QShowEvent* e) override;
    virtual bool OnInitDialog() { return true; }
    virtual void DoDataExchange(CDataExchange* pDX) { (void)pDX; }

private:
    QString m_Caption;
    CResizablePropSheet* m_pSheet = nullptr;
    bool m_bInitDone = false;
};
