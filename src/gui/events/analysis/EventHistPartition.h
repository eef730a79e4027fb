#pragma once
// CEventHistPartition: the small "Partition Histogram" window of the event histogram. The user adds
// vertical cursors to the histogram as class boundaries (the selected one red, the others blue),
// moves them by dragging or by typing a position, colours every event of the region by the class
// its value falls in ("Colour", class colours from the program's 20) and splits the channel by
// colour into new channels ("Partition").
#include <vector>

#include "kit/ExTooltipDialog.h"

class CEventHist;
class CEditEnter;
class QPushButton;
class QSpinBox;

class CEventHistPartition : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEventHistPartition(CEventHist* owner);

    void OnAdd();
    void OnDelete();
    // Selects cursor i (-1: none), shown one-based.
    void SelectCursor(int i);
    void OnMove();
    void OnColour();
    void OnPartition();
    // Every cursor removed and nothing selected.
    void ResetCursors();
    // The boundaries as values of the measure (10^p of a log histogram).
    std::vector<double> Boundaries() const;

    QSpinBox* CursorSelector() const { return m_pSelector; }
    CEditEnter* PositionEdit() const { return m_pPosition; }
    QPushButton* ColourButton() const { return m_pColour; }
    QPushButton* PartitionButton() const { return m_pPartition; }
    int m_nCursors = 0;
    double m_CursorPos = 0.0;

protected:
    bool OnInitDialog() override;
    void reject() override;

private:
    int Selected() const;
    void ShowSelected();

    CEventHist* m_pOwner;
    QSpinBox* m_pSelector = nullptr;
    CEditEnter* m_pPosition = nullptr;
    QPushButton* m_pColour = nullptr;
    QPushButton* m_pPartition = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pDel = nullptr;
};
