/*
 * Provides the dialogs for a marker, a trace annotation and the scale bars, and the font choice
 * behind them. They share one cycle: the caller fills the members, DoModal copies them to the
 * widgets and runs the dialog, and accept copies the widgets back, so Cancel leaves those members
 * as they were. DoModal returns 1 for OK and 2 otherwise. Font and colour work differently: a Font
 * button writes them to the members as soon as the choice is made.
 */
#include "view/AddInDialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/ValueSpinBox.h"
#include "view/TraceRenderer.h"

namespace {

// Asks for the font, then for the colour. Cancelling the font dialog changes nothing and returns
// false. Cancelling only the colour dialog yields an invalid QColor: the new font is kept with the
// old colour, and the result is still true.
bool AddInChooseFont(QWidget* parent, LOGFONTW& font, COLORREF& colour)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, AnnotationFont(font), parent);
    if (!ok)
        return false;
    const QColor c = QColorDialog::getColor(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)), parent);
    font = LogFontFromQFont(f);
    if (c.isValid())
        colour = RGB(c.red(), c.green(), c.blue());
    return true;
}

// The Font buttons and ChooseMarkFont all call through this pointer without a null test. That
// holds because it starts with a function and SetMarkFontChooser puts the built-in one back when
// given null.
MarkFontChooser g_MarkFontChooser = AddInChooseFont;

QDialogButtonBox* AddInButtons(QDialog* dlg, QFormLayout* form)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    buttons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Accept dialog entries and return."));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Abandon dialog entries and return."));
    form->addRow(buttons);
    // accept is virtual, so this connection reaches the override in the dialog's own class, which
    // copies the widgets to the members.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}

// A value or time edit that keeps every digit of the record's field (float unless single is false).
QDoubleSpinBox* AddInValueEdit(QWidget* parent, double lo, double hi, bool single = true)
{
    auto* e = new CValueSpinBox(parent, single);
    e->setRange(lo, hi);
    return e;
}

// The edit shows text in the mark's font and colour on white.
void AddInShowFont(QWidget* edit, const LOGFONTW& font, COLORREF colour)
{
    edit->setFont(AnnotationFont(font));
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    p.setColor(QPalette::Base, Qt::white);
    edit->setPalette(p);
}

}   // namespace

LOGFONTW LogFontFromQFont(const QFont& f)
{
    LOGFONTW lf;
    lf.SetFaceName(f.family().toStdString());
    // pixelSize() is -1 for a font set in points, which is then converted at 96 dots per inch: 12
    // points become 12 * 96 / 72 = 16 pixels and an lfHeight of -16. In a LOGFONT a negative
    // height means the character height rather than the cell height, and 0 would ask for a default
    // size, so at least 1 pixel is kept.
    const int px = f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF() * 96.0 / 72.0));
    lf.lfHeight = -std::max(1, px);
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfUnderline = f.underline() ? 1 : 0;
    lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
    return lf;
}

void SetMarkFontChooser(MarkFontChooser chooser)
{
    g_MarkFontChooser = chooser ? chooser : AddInChooseFont;
}

bool ChooseMarkFont(QWidget* parent, LOGFONTW& font, COLORREF& colour)
{
    return g_MarkFontChooser(parent, font, colour);
}

// ---- Marker ---------------------------------------------------------------------------------------

CMarkerEntry::CMarkerEntry(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Marker"));
    setObjectName(QStringLiteral("CMarkerEntry"));
    auto* form = new QFormLayout(this);
    // Enter in either box moves to the next control (Shift+Enter back) instead of pressing OK.
    m_pLabel = new CEditEnter(this);
    m_pLabel->setToolTip(QStringLiteral("Enter text associated with marker."));
    form->addRow(QStringLiteral("Text"), m_pLabel);
    // The time is kept in double precision. A float holds whole milliseconds exactly only up to
    // 16,777,216, far below this upper limit.
    m_pTime = AddInValueEdit(this, 0.0, 1e12, false);
    m_pTime->setToolTip(QStringLiteral("Enter marker time."));
    m_pTime->installEventFilter(this);
    form->addRow(QStringLiteral("Time (ms)"), m_pTime);
    // Replaces the general OK tool tip that AddInButtons has just set.
    AddInButtons(this, form)->button(QDialogButtonBox::Ok)->setToolTip(
        QStringLiteral("Accept dialog entries and activate process."));
}

bool CMarkerEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pTime && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true swallows
        // the press; passed on, it could reach QDialog, which would click the default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int CMarkerEntry::DoModal()
{
    m_pLabel->setText(m_Label);
    m_pTime->setValue(m_Time);
    // Esc and the window's close box also end as 2, since QDialog treats both as a rejection.
    return exec() == QDialog::Accepted ? 1 : 2;
}

// The members are filled before the base call because QDialog::accept emits accepted and finished,
// and a slot connected to either then finds the new values.
void CMarkerEntry::accept()
{
    m_Label = m_pLabel->text();
    m_Time = m_pTime->value();
    QDialog::accept();
}

// ---- Annotation -----------------------------------------------------------------------------------

CEditAnnotation::CEditAnnotation(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Trace Annotation"));
    setObjectName(QStringLiteral("CEditAnnotation"));
    auto* form = new QFormLayout(this);
    m_pText = new QLineEdit(this);
    m_pText->setToolTip(QStringLiteral("Edit comment for trace annotation."));
    form->addRow(QStringLiteral("Text:"), m_pText);
    m_pTime = AddInValueEdit(this, 0.0, 1e8);
    m_pTime->setToolTip(QStringLiteral("Enter time at which annotation is placed in record."));
    form->addRow(QStringLiteral("Time (ms): "), m_pTime);
    m_pTrace = new QSpinBox(this);
    // m_Trace holds the same 1-based number as the box, so DoModal and accept copy it unchanged,
    // unlike the 0-based trace of CVertScaleBarDlg. A member of 0 would be shown as 1 and stored
    // as 1 on OK.
    m_pTrace->setRange(1, 128);
    m_pTrace->setToolTip(QStringLiteral("Enter trace with which annotation is associated."));
    form->addRow(QStringLiteral("Trace"), m_pTrace);
    m_pValue = AddInValueEdit(this, -1e30, 1e30);
    m_pValue->setToolTip(QStringLiteral("Enter voltage at which annotation is placed relative to associated trace."));
    form->addRow(QStringLiteral("volt"), m_pValue);
    auto* font = new QPushButton(QStringLiteral("Font"), this);
    font->setToolTip(QStringLiteral("Set font of annotation."));
    form->addRow(font);
    connect(font, &QPushButton::clicked, this, [this] {
        if (g_MarkFontChooser(this, m_Font, m_Colour)) {
            // Records that a choice was made, not that it differs: picking the same font again
            // sets it too.
            m_FontChanged = 1;
            ShowFont();
        }
    });
    AddInButtons(this, form);
}

void CEditAnnotation::SetFontAndColour(const LOGFONTW& font, COLORREF colour)
{
    m_Font = font;
    m_Colour = colour;
}

// Both setters store values without touching the widgets, which take them over in DoModal. Text
// set while the dialog is open would not be shown, and accept would overwrite it with the contents
// of the edit.
void CEditAnnotation::SetTextFontAndColour(const QString& text, const LOGFONTW& font, COLORREF colour)
{
    m_Text = text;
    SetFontAndColour(font, colour);
}

void CEditAnnotation::ShowFont()
{
    AddInShowFont(m_pText, m_Font, m_Colour);
}

int CEditAnnotation::DoModal()
{
    m_pText->setText(m_Text);
    // setValue clamps to the range given in the constructor. A time of -5 is shown as 0, and OK
    // then stores 0 while Cancel leaves -5 in the member.
    m_pTime->setValue(double(m_Time));
    m_pTrace->setValue(m_Trace);
    m_pValue->setValue(double(m_Value));
    ShowFont();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CEditAnnotation::accept()
{
    m_Text = m_pText->text();
    m_Time = float(m_pTime->value());
    m_Trace = m_pTrace->value();
    m_Value = float(m_pValue->value());
    QDialog::accept();
}

// ---- Scale bars -----------------------------------------------------------------------------------

CHorzScaleBarDlg::CHorzScaleBarDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Horizontal Scale Bar"));
    setObjectName(QStringLiteral("CHorzScaleBarDlg"));
    auto* form = new QFormLayout(this);
    // The lower limit keeps the length of the bar above zero.
    m_pDuration = AddInValueEdit(this, 0.0001, 9999999.0);
    m_pDuration->setToolTip(QStringLiteral("Enter the  duration of the horizontal scale bar"));
    form->addRow(QStringLiteral("Duration (ms)"), m_pDuration);
    m_pThickness = new QSpinBox(this);
    m_pThickness->setRange(1, 99);
    m_pThickness->setToolTip(QStringLiteral("Enter the thickness to draw the scale bar"));
    form->addRow(QStringLiteral("Line thickness"), m_pThickness);
    m_pShow = new QCheckBox(QStringLiteral("Show value as text"), this);
    m_pShow->setToolTip(QStringLiteral("Write the value of the scale bar as text on screen beside the bar"));
    form->addRow(m_pShow);
    auto* font = new QPushButton(QStringLiteral("Font"), this);
    form->addRow(font);
    connect(font, &QPushButton::clicked, this, [this] {
        // The duration edit doubles as the font sample, so a new choice is visible at once. When
        // the chooser returns false, neither the flag nor the sample changes.
        if (g_MarkFontChooser(this, m_Font, m_Colour)) {
            m_FontChanged = 1;
            AddInShowFont(m_pDuration, m_Font, m_Colour);
        }
    });
    // The dialog collects only the look and length of the bar. Its position is not among the
    // members, as the user clicks it on the main screen after OK.
    form->addRow(new QLabel(QStringLiteral("Set values above, click OK below, then click desired position of LEFT END "
                                           "of scale bar on main screen"),
                            this));
    AddInButtons(this, form);
}

int CHorzScaleBarDlg::DoModal()
{
    m_pDuration->setValue(double(m_Duration));
    m_pThickness->setValue(m_Thickness);
    m_pShow->setChecked(m_ShowValue != 0);
    AddInShowFont(m_pDuration, m_Font, m_Colour);
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CHorzScaleBarDlg::accept()
{
    m_Duration = float(m_pDuration->value());
    m_Thickness = m_pThickness->value();
    m_ShowValue = m_pShow->isChecked() ? 1 : 0;
    QDialog::accept();
}

CVertScaleBarDlg::CVertScaleBarDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Vertical Scale Bar"));
    setObjectName(QStringLiteral("CVertScaleBarDlg"));
    auto* form = new QFormLayout(this);
    m_pAmplitude = AddInValueEdit(this, 0.0001, 9999999.0);
    m_pAmplitude->setToolTip(QStringLiteral("Enter the amplitude of the vertical scale bar"));
    form->addRow(QStringLiteral("Amplitude"), m_pAmplitude);
    m_pThickness = new QSpinBox(this);
    m_pThickness->setRange(1, 99);
    m_pThickness->setToolTip(QStringLiteral("Enter the thickness to draw the scale bar"));
    form->addRow(QStringLiteral("Line thickness"), m_pThickness);
    // No range is set here because it depends on m_NumTraces, which the caller can still change
    // until DoModal reads it.
    m_pTrace = new QSpinBox(this);
    m_pTrace->setToolTip(QStringLiteral("Enter the trace ID from which the scale is to be read"));
    form->addRow(QStringLiteral("Trace"), m_pTrace);
    m_pShow = new QCheckBox(QStringLiteral("Show text value"), this);
    m_pShow->setToolTip(QStringLiteral("Write the value of the scale bar as text on screen beside the bar"));
    form->addRow(m_pShow);
    m_pUnits = new QLineEdit(this);
    form->addRow(QStringLiteral("Units"), m_pUnits);
    auto* font = new QPushButton(QStringLiteral("Font"), this);
    form->addRow(font);
    connect(font, &QPushButton::clicked, this, [this] {
        // Both the amplitude and the units edits act as samples of the chosen font.
        if (g_MarkFontChooser(this, m_Font, m_Colour)) {
            AddInShowFont(m_pAmplitude, m_Font, m_Colour);
            AddInShowFont(m_pUnits, m_Font, m_Colour);
        }
    });
    form->addRow(new QLabel(QStringLiteral("Set values above, click OK below, then click desired position of TOP of "
                                           "scale bar on main screen"),
                            this));
    AddInButtons(this, form);
}

int CVertScaleBarDlg::DoModal()
{
    m_pAmplitude->setValue(double(m_Amplitude));
    m_pThickness->setValue(m_Thickness);
    // The range has to come before the value, which would otherwise be clamped to the previous
    // range. With no traces the range is 1 to 1, never an empty one.
    m_pTrace->setRange(1, std::max(1, m_NumTraces));
    // Both members count from 0 and the box from 1. A preset of 2 is shown as 3 and wins over
    // m_Trace; OK then stores 3 - 1 = 2 in m_Trace. The preset itself is not cleared, so it wins
    // again the next time, while a negative one leaves the choice to m_Trace.
    m_pTrace->setValue((m_PresetTrace >= 0 ? m_PresetTrace : m_Trace) + 1);
    m_pShow->setChecked(m_ShowValue != 0);
    m_pUnits->setText(m_Units);
    AddInShowFont(m_pAmplitude, m_Font, m_Colour);
    AddInShowFont(m_pUnits, m_Font, m_Colour);
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CVertScaleBarDlg::accept()
{
    m_Amplitude = float(m_pAmplitude->value());
    m_Thickness = m_pThickness->value();
    // Back from the number shown, which counts from 1, to the index counted from 0.
    m_Trace = m_pTrace->value() - 1;
    m_ShowValue = m_pShow->isChecked() ? 1 : 0;
    m_Units = m_pUnits->text();
    QDialog::accept();
}

// ---- Scale bar options ----------------------------------------------------------------------------

CScaleBarOptions::CScaleBarOptions(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Scale Bar Options"));
    setObjectName(QStringLiteral("CScaleBarOptions"));
    FitCaption(this);
    auto* form = new QFormLayout(this);
    auto* choices = new QVBoxLayout;
    // The position of a caption is the value of m_Choice: 0 adds a vertical bar and 3 deletes the
    // horizontal one. Only a bare pointer to the array is passed, so its size, the captions, the
    // tool tips and the clamp in DoModal have to be changed together.
    FormRadios(*this, this, m_pChoices.data(),
               {"Add vertical scale bar", "Delete all vertical scale bars", "Add horizontal scale bar",
                "Delete horizontal scale bar"},
               {"Add a vertical scale bar to the scope view.", "Delete every vertical scale bar of the scope view.",
                "Add a horizontal scale bar to the scope view (in place of the one there is).",
                "Delete the horizontal scale bar of the scope view."},
               choices);
    form->addRow(choices);
    AddInButtons(this, form);
}

int CScaleBarOptions::DoModal()
{
    // An out-of-range choice would index past the array. The clamp turns -1 into the first option
    // and 7 into the last.
    m_pChoices[std::size_t(std::clamp(m_Choice, 0, 3))]->setChecked(true);
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CScaleBarOptions::accept()
{
    // If no radio were checked, m_Choice would keep its earlier value.
    for (std::size_t i = 0; i < m_pChoices.size(); ++i)
        if (m_pChoices[i]->isChecked()) m_Choice = int(i);
    QDialog::accept();
}
