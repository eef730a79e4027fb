#pragma once
// CEventMap999 ("Hide/Show, Move/Compact, Colour Event Channels"): all 999 event channels of the
// active document as a map of ten rows of cells. Channels are selected by clicking cells, checking a
// row or editing the list, and then shown or hidden, moved or copied to a target range (optionally
// compacted), or given a base colour. Move, Copy and Set col act on the document at once.
#include <array>
#include <string>
#include <vector>

#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class CEventChanMapView;
class QPainter;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CEventMap999 : public CExTooltipDialog {
    Q_OBJECT
public:
    enum EFunction : int { kHideShow = 0, kMoveCopy = 1, kSetColour = 2 };
    explicit CEventMap999(CDataDoc* doc, QWidget* parent = nullptr);
    ~CEventMap999() override;

    // The actions of the window, as its controls run them.
    void ClickCell(int chan);
    void ClickRow(int row);
    void SetFunction(int function);
    void OnMove() { MoveOrCopy(true); }
    void OnCopy() { MoveOrCopy(false); }
    void OnSetColour();
    void OnHideAll();
    void OnShowAll();
    // The list edit was left with text.
    void OnListEdited();
    void SetBaseColour(COLORREF c);

    int GetFunction() const { return m_Function; }
    bool IsSelected(int chan) const { return m_Selection[std::size_t(chan)] != 0; }
    std::vector<int> GetSelected() const;
    int GetRowCheck(int row) const { return m_RowChecks[std::size_t(row)]; }
    // Targets of a move or copy as they stand, and whether they would be accepted.
    std::vector<int> GetTargets() const;
    bool TargetsFree() const;
    CDataDoc* GetDoc() const { return m_pDoc; }
    // The cell rectangle of a channel in the map's coordinates.
    static QRect CellRect(int chan);
    // The channel whose cell holds p, or -1.
    static int ChanAt(const QPoint& p);

    std::array<QCheckBox*, 10> m_pRowChecks{};
    std::array<QRadioButton*, 3> m_pFunction{};
    CEditEnter* m_pListEdit = nullptr;
    CEditEnter* m_pHoverId = nullptr;
    CEditEnter* m_pHoverCount = nullptr;
    CEditEnter* m_pHoverLabel = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    QLabel* m_pCountLabel = nullptr;
    QLabel* m_pPrompt = nullptr;
    QPushButton* m_pHideAll = nullptr;
    QPushButton* m_pShowAll = nullptr;
    QPushButton* m_pMove = nullptr;
    QPushButton* m_pCopy = nullptr;
    QCheckBox* m_pCompact = nullptr;
    QLabel* m_pTargetLabel = nullptr;
    CEventChanEdit* m_pTargetEdit = nullptr;
    QPushButton* m_pSetCol = nullptr;
    QLabel* m_pBaseColourLabel = nullptr;
    CClrButton* m_pColourButton = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    CEventChanMapView* m_pMap = nullptr;

    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    void PaintCell(QPainter& p, int chan, const QRect& cell) const;
    void PaintTargets(QPainter& p) const;
    void MoveOrCopy(bool move);
    void UpdateRowChecks();
    void WriteList();
    void Repaint();
    void ShowFunctionControls();
    void WriteShownFlags();
    bool VisibilityChanged() const;
    bool ColoursChanged() const;
    void RestoreColours();
    void Hover(int chan);

    CDataDoc* m_pDoc;
    std::array<int, 10> m_RowChecks{};
    std::vector<int> m_Selection;
    std::vector<COLORREF> m_SavedColours;
    int m_Function = kHideShow;
    bool m_bMovedOrCopied = false;
    std::string m_ListText;
};
