#pragma once
// CEvent3D: the modeless "3D Scatter Graph" window. Every event of the source channel in the analysis
// region becomes one point whose x, y and z are three event measures, drawn in the event's colour.
// A click on a point (with the rotation off) goes to its event, picks its colour or recolours every
// event of that colour; a lasso selection can be coloured; the channel can be partitioned by colour
// and the three measures handed to the cluster dialog.
#include <algorithm>
#include <array>
#include <vector>

#include "events/analysis/EventAnalRgn3DGraphBase.h"

class CClrButton;
class CSkelmora;
class CEvParamCombo;
class QComboBox;
class QLabel;
class QPushButton;

class CEvent3D : public CEventAnalRgn3DGraphBase {
    Q_OBJECT
public:
    explicit CEvent3D(QWidget* parent = nullptr);
    ~CEvent3D() override;

    void RetrieveData(int reason) override;
    void OnAxisChanged(int axis);
    void OnClickActionChanged();
    void OnItemPicked(int point);
    void OnBnClickedColourSel();
    void OnBnClickedPartition();
    void OnBnClickedCluster();
    void OnBnClickedTargetColour();

    // The measures offered on each axis, in combo order.
    static const std::vector<int>& OfferedParams();

    const std::vector<float>& Values(int axis) const { return m_Values[std::size_t(axis)]; }
    const std::vector<COLORREF>& PointColours() const { return m_Colours; }
    QString MessageText() const;
    CEvParamCombo* AxisCombo(int axis) const { return m_pAxis[std::size_t(axis)]; }
    QComboBox* ClickCombo() const { return m_pClick; }
    QPushButton* ColourSelButton() const { return m_pColourSel; }
    QLabel* GapsNote() const { return m_pGapsNote; }

    std::array<int, 3> m_Kinds = {2, 2, 2};
    int m_nClickAction = 0;   // 0 ignore, 1 go to, 2 pick col, 3 swap col
    COLORREF m_TargetColour = 0x0000FF;

protected:
    bool ShowsMeasureIn(int lo, int hi) const override
    {
        return std::any_of(m_Kinds.begin(), m_Kinds.end(), [lo, hi](int k) { return k >= lo && k <= hi; });
    }
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowMessage(const QString& text);
    CSkelmora* View() const;

    std::array<std::vector<float>, 3> m_Values;
    std::vector<COLORREF> m_Colours;
    std::array<CEvParamCombo*, 3> m_pAxis{};
    QComboBox* m_pClick = nullptr;
    CClrButton* m_pTarget = nullptr;
    QPushButton* m_pColourSel = nullptr;
    QPushButton* m_pPartition = nullptr;
    QPushButton* m_pCluster = nullptr;
    QLabel* m_pMessage = nullptr;
    QLabel* m_pGapsNote = nullptr;
    bool m_bBusy = false;
};
