#pragma once
// CPreAmpGain ("Pre-Amp Gain"): the per-trace pre-amplifier gains by which every value read from the
// file is divided, 16 traces a page. A gain of 0 is refused at OK with a message; a gain that is no
// number as soon as it is left.
#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class CNumericEditWithSpin;

class CPreAmpGain : public QDialog {
    Q_OBJECT
public:
    explicit CPreAmpGain(QWidget* parent = nullptr);

    std::array<float, 128> m_Gains{};
    int m_NumTraces = 0;
    int m_Page = 0;

    int DoModal();
    void accept() override;
    // Shows page (0-based) after taking over the gains typed on the current one.
    void SetPage(int page);
    // "Rep 1st": every one of the 128 gains becomes trace 1's (as typed).
    void RepeatFirst();

    CNumericEditWithSpin* PageEdit() const { return m_pPage; }
    QLabel* PageCountLabel() const { return m_pOf; }
    QLineEdit* GainEdit(int row) const { return m_pEdits[std::size_t(row)]; }
    QLabel* TraceLabel(int row) const { return m_pLabels[std::size_t(row)]; }

private:
    // Takes the gains typed on the current page; false, with a text that is no number refused aloud
    // and the gain in force shown again, when one is refused.
    bool TakeOver();
    bool TakeOver(int row);
    static QString GainText(float gain);
    void ShowPage();

    CNumericEditWithSpin* m_pPage = nullptr;
    QLabel* m_pOf = nullptr;
    std::array<QLineEdit*, 16> m_pEdits{};
    std::array<QLabel*, 16> m_pLabels{};
};
