#pragma once
// The dialogs of the view's markers, annotations and scale bars: "Marker" (CMarkerEntry), "Trace
// Annotation" (CEditAnnotation), "Horizontal Scale Bar" (CHorzScaleBarDlg), "Vertical Scale Bar"
// (CVertScaleBarDlg) and the scope view's "Select Scale Bar Options" (CScaleBarOptions). The caller
// fills the fields before DoModal and reads them after OK; the edits' ranges keep every value within
// the record's limits, and the value and time edits keep every digit of it. The Font buttons open the
// font dialog on the dialog's font and colour; the edits that show the text take them, so the user
// sees the mark's look.
#include <QDialog>
#include <QFont>
#include <QString>
#include <array>

#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// A LOGFONTW for font f, with its height in pixels (negative: character height).
LOGFONTW LogFontFromQFont(const QFont& f);

// The font dialog and the colour of a mark's text, as the Font buttons use them; tests install their
// own. True on OK with font and colour changed.
using MarkFontChooser = bool (*)(QWidget* parent, LOGFONTW& font, COLORREF& colour);
void SetMarkFontChooser(MarkFontChooser chooser);
// Runs the installed chooser (the font dialog, then the colour dialog).
bool ChooseMarkFont(QWidget* parent, LOGFONTW& font, COLORREF& colour);

class CMarkerEntry : public QDialog {
    Q_OBJECT
public:
    explicit CMarkerEntry(QWidget* parent = nullptr);
    QString m_Label;
    double m_Time = 0.0;   // ms, 0 to 1e12
    int DoModal();
    void accept() override;
    QLineEdit* LabelEdit() const { return m_pLabel; }
    QDoubleSpinBox* TimeEdit() const { return m_pTime; }

protected:
    // Enter in the time box moves on, as in the text box, instead of pressing OK.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_pLabel = nullptr;
    QDoubleSpinBox* m_pTime = nullptr;
};

class CEditAnnotation : public QDialog {
    Q_OBJECT
public:
    explicit CEditAnnotation(QWidget* parent = nullptr);
    void SetFontAndColour(const LOGFONTW& font, COLORREF colour);
    void SetTextFontAndColour(const QString& text, const LOGFONTW& font, COLORREF colour);
    QString m_Text;
    float m_Time = 0.0f;    // ms, 0 to 1e8
    int m_Trace = 0;        // one-based, 1 to 128
    float m_Value = 0.0f;
    COLORREF m_Colour = 0;
    int m_FontChanged = 0;
    LOGFONTW m_Font;
    int DoModal();
    void accept() override;
    QLineEdit* TextEdit() const { return m_pText; }
    QSpinBox* TraceEdit() const { return m_pTrace; }
    QDoubleSpinBox* TimeEdit() const { return m_pTime; }
    QDoubleSpinBox* ValueEdit() const { return m_pValue; }

private:
    void ShowFont();
    QLineEdit* m_pText = nullptr;
    QDoubleSpinBox* m_pTime = nullptr;
    QSpinBox* m_pTrace = nullptr;
    QDoubleSpinBox* m_pValue = nullptr;
};

class CHorzScaleBarDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHorzScaleBarDlg(QWidget* parent = nullptr);
    float m_Duration = 100.0f;   // 0.0001 to 9999999
    int m_Thickness = 3;         // 1 to 99
    int m_ShowValue = 1;
    COLORREF m_Colour = 0;
    int m_FontChanged = 0;
    LOGFONTW m_Font;
    int DoModal();
    void accept() override;
    QDoubleSpinBox* DurationEdit() const { return m_pDuration; }
    QSpinBox* ThicknessEdit() const { return m_pThickness; }

private:
    QDoubleSpinBox* m_pDuration = nullptr;
    QSpinBox* m_pThickness = nullptr;
    QCheckBox* m_pShow = nullptr;
};

class CVertScaleBarDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVertScaleBarDlg(QWidget* parent = nullptr);
    float m_Amplitude = 10.0f;   // 0.0001 to 9999999
    int m_Thickness = 3;
    int m_Trace = 0;             // zero-based; shown one-based
    int m_PresetTrace = -1;
    int m_NumTraces = -1;
    int m_ShowValue = 1;
    QString m_Units;
    COLORREF m_Colour = 0;
    LOGFONTW m_Font;
    int DoModal();
    void accept() override;
    QDoubleSpinBox* AmplitudeEdit() const { return m_pAmplitude; }
    QSpinBox* TraceEdit() const { return m_pTrace; }
    QLineEdit* UnitsEdit() const { return m_pUnits; }

private:
    QDoubleSpinBox* m_pAmplitude = nullptr;
    QSpinBox* m_pThickness = nullptr;
    QSpinBox* m_pTrace = nullptr;
    QCheckBox* m_pShow = nullptr;
    QLineEdit* m_pUnits = nullptr;
};

// CScaleBarOptions ("Select Scale Bar Options"): the scope view's choice of what its scale-bar
// command does: 0 add a vertical bar, 1 delete all vertical bars, 2 add a horizontal bar, 3 delete
// the horizontal bar.
class CScaleBarOptions : public CExTooltipDialog {
    Q_OBJECT
public:
    enum { kAddVert, kDelAllVert, kAddHorz, kDelHorz };
    explicit CScaleBarOptions(QWidget* parent = nullptr);
    int m_Choice = kAddVert;
    int DoModal();
    void accept() override;
    QRadioButton* ChoiceButton(int i) const { return m_pChoices[std::size_t(i)]; }

private:
    std::array<QRadioButton*, 4> m_pChoices{};
};
