#pragma once
// CPropSheetBar: a dockable bar that hosts a modeless property sheet (pages on tabs) under a title.
// Docked, it draws its title and two raised lines in its gripper; floating, its frame has no close box.
#include <QDockWidget>
#include <QPointer>

#include "kit/ExTTPropertyPage.h"

class QTabWidget;

class CPropSheetBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CPropSheetBar(QWidget* parent = nullptr);

    // Sets the title and creates the sheet; always succeeds here.
    bool Create(const QString& title, QWidget* parent);
    // Adds a tab; the first page added becomes active. Switching tabs asks the page being left
    // (OnKillActive: false keeps it) and then tells the new one (OnSetActive).
    void AddPage(CExTTPropertyPage* page);
    // Removes (does not delete) a page.
    void RemovePage(CExTTPropertyPage* page);
    CExTTPropertyPage* GetActivePage() const;
    bool SetActivePage(CExTTPropertyPage* page);
    QTabWidget* GetSheet() const { return m_pSheet; }
    QString GetTitle() const { return m_Title; }

private:
    void OnTopLevelChanged(bool floating);
    void OnTabChanged(int index);

    QTabWidget* m_pSheet = nullptr;
    QPointer<CExTTPropertyPage> m_pActive;   // a page may be deleted while it is shown
    bool m_bSwitching = false;
    QString m_Title;
};
