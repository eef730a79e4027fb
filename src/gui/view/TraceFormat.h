#pragma once
// CTraceFormat ("Trace Format"): per trace its colour, axis, line width, clipping, dots and label; per
// axis position whether it is shown and its name; the background; the distribution of a list of
// traces over a number of axes. 16 rows a page. Apply writes the settings into the view; Reset and
// Cancel bring back what the view showed when the dialog opened.
#include <QDialog>
#include <array>
#include <functional>

#include "view/TraceFormatRules.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CNumericEditWithSpin;
class QSpinBox;

class CTraceFormat : public QDialog {
    Q_OBJECT
public:
    explicit CTraceFormat(QWidget* parent = nullptr);

    STraceFormatSettings m_Settings;
    int m_Page = 0;
    bool m_bAcqView = false;
    // Writes settings into the view (Apply, and Reset or Cancel after an Apply).
    std::function<void(const STraceFormatSettings&)> m_Apply;

    int DoModal();
    void accept() override;
    void reject() override;

    // Reads the rows of the current page into the settings; false after a range message.
    bool ReadControls();
    void WriteControls();
    void SetPage(int page);
    void Distribute();
    void OnReset();
    void OnApply();
    void HideAll();
    void ShowAll();
    void HighContrast();
    void AllSame();

    // Row widgets of the current page.
    struct SRow {
        QCheckBox* axisShown = nullptr;
        QLineEdit* name = nullptr;
        QLabel* trace = nullptr;
        QPushButton* colour = nullptr;
        QSpinBox* axis = nullptr;
        QSpinBox* width = nullptr;
        QCheckBox* clip = nullptr;
        QCheckBox* dots = nullptr;
        QLineEdit* label = nullptr;
    };
    const SRow& Row(int r) const { return m_Rows[std::size_t(r)]; }
    CNumericEditWithSpin* PageEdit() const { return m_pPage; }
    QLabel* PageCountLabel() const { return m_pOf; }
    QCheckBox* DistributeCheck() const { return m_pDistribute; }
    QSpinBox* AxisCountEdit() const { return m_pAxisCount; }
    QLineEdit* TraceListEdit() const { return m_pTraceList; }
    COLORREF SelectedColour() const { return m_Selected; }
    void SelectColour(COLORREF c) { m_Selected = c; }
    bool IsApplied() const { return m_bApplied; }

private:
    void Recolour();
    void UpdateClipGap();

    std::array<SRow, 16> m_Rows;
    std::array<COLORREF, 15> m_Palette{};
    COLORREF m_Selected = 0;
    STraceFormatSettings m_Opening;
    bool m_bApplied = false;
    bool m_bWriting = false;
    CNumericEditWithSpin* m_pPage = nullptr;
    QLabel* m_pOf = nullptr;
    QPushButton* m_pBackground = nullptr;
    QCheckBox* m_pDistribute = nullptr;
    QSpinBox* m_pAxisCount = nullptr;
    QLineEdit* m_pTraceList = nullptr;
    QCheckBox* m_pClipGap = nullptr;
};
