/*
 * Builds a dialog's form in a grid, row by row, and ties its controls to the dialog's variables.
 * The Form... makers for values return validators, which Place hands to a CFormExchange together
 * with their control; its Run later passes them the exchange, both for loading and for saving.
 * CDlgForm keeps a current row that its calls advance, and returns itself so that calls can be
 * chained. The remaining helpers make radio groups and rows of buttons.
 */
#include "kit/DlgForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "kit/ExTooltipDialog.h"

namespace {

// Null when the control is not a line edit.
QLineEdit* FormEdit(QWidget* control)
{
    return qobject_cast<QLineEdit*>(control);
}
QAbstractButton* FormButtonOf(QWidget* control)
{
    return qobject_cast<QAbstractButton*>(control);
}

}   // namespace

// The validator holds a reference to value, so the variable must outlive the CFormExchange that
// stores it; this goes for all the makers below.
CFormValidator FormInt(int& value)
{
    return [&value](CDataExchange* pDX, QWidget* c) { DDX_Text(pDX, FormEdit(c), value); };
}

CFormValidator FormInt(int& value, int min, int max)
{
    return [&value, min, max](CDataExchange* pDX, QWidget* c) {
        DDX_Text(pDX, FormEdit(c), value);
        // Follows the exchange because it checks the value just read; text that is no number has
        // ended the exchange before this.
        DDV_MinMaxInt(pDX, c, value, min, max);
    };
}

CFormValidator FormFloat(float& value)
{
    return [&value](CDataExchange* pDX, QWidget* c) { DDX_Text(pDX, FormEdit(c), value); };
}

CFormValidator FormFloat(float& value, float min, float max)
{
    return [&value, min, max](CDataExchange* pDX, QWidget* c) {
        DDX_Text(pDX, FormEdit(c), value);
        DDV_MinMaxFloat(pDX, c, value, min, max);
    };
}

CFormValidator FormDouble(double& value)
{
    return [&value](CDataExchange* pDX, QWidget* c) { DDX_Text(pDX, FormEdit(c), value); };
}

CFormValidator FormDouble(double& value, double min, double max)
{
    return [&value, min, max](CDataExchange* pDX, QWidget* c) {
        DDX_Text(pDX, FormEdit(c), value);
        DDV_MinMaxDouble(pDX, c, value, min, max);
    };
}

CFormValidator FormText(std::string& value)
{
    return [&value](CDataExchange* pDX, QWidget* c) { DDX_Text(pDX, FormEdit(c), value); };
}

CFormValidator FormCheck(bool& value)
{
    return [&value](CDataExchange* pDX, QWidget* c) { DDX_Check(pDX, FormButtonOf(c), value); };
}

// The int form can also hold 2, the third state of a check box.
CFormValidator FormCheck(int& value)
{
    return [&value](CDataExchange* pDX, QWidget* c) { DDX_Check(pDX, FormButtonOf(c), value); };
}

void CFormExchange::Add(QWidget* control, CFormValidator validator)
{
    m_Fields.emplace_back(control, std::move(validator));
}

// Runs the fields in the order they were added. A refused field throws, so later ones are not
// read, while earlier ones already have their new values.
void CFormExchange::Run(CDataExchange* pDX) const
{
    for (const auto& [control, validator] : m_Fields) validator(pDX, control);
}

CDlgForm::CDlgForm(CExTooltipDialog& dialog, QWidget* box, CFormExchange* exchange)
    : m_Dialog(dialog), m_pBox(box), m_pGrid(qobject_cast<QGridLayout*>(box->layout())), m_pExchange(exchange)
{
    // The box must have a grid layout or none at all, as Qt does not accept a second layout on a
    // widget.
    if (!m_pGrid) m_pGrid = new QGridLayout(box);
}

// Continues in a grid the caller already has, from the given row.
CDlgForm::CDlgForm(CExTooltipDialog& dialog, QGridLayout* grid, QWidget* box, CFormExchange* exchange, int row)
    : m_Dialog(dialog), m_pBox(box), m_pGrid(grid), m_pExchange(exchange), m_Row(row)
{}

// A label takes one column and the control m_Span columns. From column 0, two labelled fields with
// spans 1 and 2 put labels in 0 and 2, controls in 1 and 3 to 4, and leave next at 5.
void CDlgForm::Place(const SFormField& field, int& next)
{
    if (!field.m_Label.isEmpty()) m_pGrid->addWidget(new QLabel(field.m_Label, m_pBox), m_Row, next++);
    if (field.m_pControl) m_pGrid->addWidget(field.m_pControl, m_Row, next, 1, field.m_Span);
    // Advances without a control too, so such a field leaves a gap.
    next += field.m_Span;
    if (!field.m_Tip.isEmpty()) m_Dialog.AddToolTip(field.m_pControl, field.m_Tip);
    // With no exchange given, the validator is dropped and the field is layout only.
    if (field.m_Validator && m_pExchange) m_pExchange->Add(field.m_pControl, field.m_Validator);
}

CDlgForm& CDlgForm::RowAt(int column, std::initializer_list<SFormField> fields)
{
    int next = column;
    for (const SFormField& f : fields) Place(f, next);
    ++m_Row;
    return *this;
}

CDlgForm& CDlgForm::Headings(int column, std::initializer_list<const char*> texts)
{
    for (const char* text : texts) m_pGrid->addWidget(new QLabel(QString::fromLatin1(text), m_pBox), m_Row, column++);
    ++m_Row;
    return *this;
}

CDlgForm& CDlgForm::Span(QWidget* control, int column, int columns, int rows, const char* tip)
{
    m_pGrid->addWidget(control, m_Row, column, rows, columns);
    if (tip) m_Dialog.AddToolTip(control, QString::fromLatin1(tip));
    // Moves down one row whatever rows is: a control over rows 2 to 4 leaves the current row at 3,
    // so later fields can sit beside it. At skips further.
    ++m_Row;
    return *this;
}

CDlgForm& CDlgForm::Span(QLayout* layout, int column, int columns, int rows)
{
    m_pGrid->addLayout(layout, m_Row, column, rows, columns);
    ++m_Row;
    return *this;
}

// Leaves the current row alone, so the next call fills the same row.
CDlgForm& CDlgForm::Beside(QLayout* layout, int column, int columns, int rows)
{
    m_pGrid->addLayout(layout, m_Row, column, rows, columns);
    return *this;
}

CDlgForm& CDlgForm::At(int row)
{
    m_Row = row;
    return *this;
}

void FormRadios(CExTooltipDialog& dialog, QWidget* parent, QRadioButton** out, std::initializer_list<const char*> texts,
                std::initializer_list<const char*> tips, QBoxLayout* layout)
{
    // Makes these buttons exclusive among themselves; their ids count from 0 and match their index
    // in out, which must have room for every text.
    auto* group = new QButtonGroup(parent);
    int i = 0;
    const char* const* tip = tips.begin();
    for (const char* text : texts) {
        auto* r = new QRadioButton(QString::fromLatin1(text), parent);
        group->addButton(r, i);
        if (layout) layout->addWidget(r);
        // There may be fewer tips than texts; the last buttons then get none.
        if (tip != tips.end()) dialog.AddToolTip(r, QString::fromLatin1(*tip++));
        out[i++] = r;
    }
}

// Makes no button yet: FormButtonRow does that through m_Make, and *out is set only then. text is
// kept as a pointer and must live until that call, while tip is copied here.
SFormItem FormButton(const char* text, const char* tip, std::function<void()> clicked, QPushButton** out)
{
    SFormItem item;
    item.m_Tip = tip ? QString::fromLatin1(tip) : QString();
    item.m_Make = [text, clicked = std::move(clicked), out](QWidget* parent) -> QWidget* {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        // With the button as context, the connection ends when the button is destroyed.
        if (clicked) QObject::connect(b, &QPushButton::clicked, b, clicked);
        if (out) *out = b;
        return b;
    };
    return item;
}

SFormItem FormWidget(std::function<QWidget*(QWidget*)> make, const char* tip)
{
    return SFormItem{std::move(make), tip ? QString::fromLatin1(tip) : QString()};
}

// Creates the items in list order, each with parent as its parent widget, and appends them to
// layout.
void FormButtonRow(CExTooltipDialog& dialog, QWidget* parent, QBoxLayout* layout,
                   std::initializer_list<SFormItem> items)
{
    for (const SFormItem& item : items) {
        QWidget* w = item.m_Make(parent);
        layout->addWidget(w);
        if (!item.m_Tip.isEmpty()) dialog.AddToolTip(w, item.m_Tip);
    }
}
