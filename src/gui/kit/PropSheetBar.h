#pragma once
// CPropSheetBar: a dockable bar that hosts a modeless property sheet (pages on tabs) under a title.
// Docked, it draws its title and two raised lines in its gripper; floating, its frame has no close box.
#include <QDockWidget>

class CExTTPropertyPage;
class QTabWidget;

class CPropSheetBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CPropSheetBar(QWidget* parent = nullptr);

    // Sets the title and creates the sheet; always succeeds here.
    bool Create(const QString& title, QWidget* parent);
    void AddPage(CExTTPropertyPage* page);
    QTabWidget* GetSheet() const { return m_pSheet; }
    QString GetTitle() const { return m_Title; }

private:
    void OnTopLevelChanged(bool floating);

    QTabWidget* m_pSheet = nullptr;
    QString m_Title;
};
