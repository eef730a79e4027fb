#pragma once
// The graph part that the spectrum dialog and the spectrogram's slice window share: an XY graph of
// power (or coherence) against frequency with log10 copies for log axes (values not above 1e-14
// at -14, 0 Hz one decade below the first frequency and left out with Log X), the display checks
// and symbol edits, a mouse read-out frozen by a click in the graph, the tab-separated table in a
// text box, "Copy text" and the Copy menu button.
#include <QWidget>
#include <vector>

class CEditEnter;
class CGraphCopyButton;
class CXYGraph;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// A read-only edit 80 pixels wide for the shown numbers of the spectral windows.
QLineEdit* SpectralReadOnlyEdit(QWidget* parent, const char* tip = nullptr);

class CSpectrumGraphPanel : public QWidget {
    Q_OBJECT
public:
    explicit CSpectrumGraphPanel(QWidget* parent = nullptr);

    // New values at the given frequencies; the table, the curves and the graph follow.
    void SetData(const std::vector<double>& frequencies, const std::vector<double>& values, bool coherence);
    void RedrawGraph();

    // The index of the first largest value (-1 when none).
    int MaximumIndex() const;
    const std::vector<double>& Values() const { return m_Value; }
    const std::vector<double>& LogValues() const { return m_LogValue; }
    const std::vector<double>& LogFrequencies() const { return m_LogFreq; }
    QString Text() const { return m_Text; }

    CXYGraph* Graph() const { return m_pGraph; }
    QCheckBox* LogX() const { return m_pLogX; }
    QCheckBox* LogY() const { return m_pLogY; }
    QCheckBox* GridCheck() const { return m_pGrid; }
    QCheckBox* LineCheck() const { return m_pLine; }
    QLineEdit* SymbolEdit() const { return m_pSymbol; }
    QLineEdit* XRead() const { return m_pXRead; }
    QLineEdit* YRead() const { return m_pYRead; }
    QPushButton* CopyTextButton() const { return m_pCopyText; }
    CGraphCopyButton* CopyButton() const { return m_pCopy; }
    QPlainTextEdit* TextBox() const { return m_pText; }
    bool IsFrozen() const { return m_bFrozen; }
    // The magnifier: a line dragged in the graph becomes its x range (x auto-scaling off); a drag
    // with equal ends, or a cancelled one, changes nothing.
    void MagnifyX();
    QCheckBox* AutoXCheck() const { return m_pAutoX; }
    // The controls' column (the owning dialog adds its own controls there).
    QVBoxLayout* ControlsLayout() const { return m_pControls; }

private:
    void ApplyDisplay();
    void ShowReadout(const QPoint& p);

    CXYGraph* m_pGraph = nullptr;
    QCheckBox* m_pAutoX = nullptr;
    QCheckBox* m_pAutoY = nullptr;
    QCheckBox* m_pGrid = nullptr;
    QCheckBox* m_pLine = nullptr;
    QCheckBox* m_pLogX = nullptr;
    QCheckBox* m_pLogY = nullptr;
    QLineEdit* m_pSymbol = nullptr;
    QLineEdit* m_pSize = nullptr;
    QLineEdit* m_pXRead = nullptr;
    QLineEdit* m_pYRead = nullptr;
    QPushButton* m_pCopyText = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QVBoxLayout* m_pControls = nullptr;
    bool m_bFrozen = false;
    bool m_bCoherence = false;
    std::vector<double> m_Freq, m_LogFreq, m_Value, m_LogValue;
    QString m_Text;
};
