#pragma once
// Dialog layouts written as forms: a dialog says what its boxes hold, row by row, instead of placing
// each label and control in its grid by hand.
//
//   auto* bins = new QGroupBox(QStringLiteral("Bin definition"), this);
//   CDlgForm(*this, bins, &m_Exchange)
//       .Row({{"Bin number", m_pBinNumber, "Set number of bins", FormInt(m_Set.bins, 5, 1000)},
//             {"Bin width (ms)", m_pBinWidth, "Set width of each bin", FormFloat(m_BinWidth)}})
//       .Row({{"Pre-stim (ms)", m_pPreStim}, {"Post-stim (ms)", m_pPostStim}});
//
// A row is a list of fields; each field is a label cell (left out when the label is empty) and a
// control cell, with the control's tooltip and its validator: the exchange of its value with a member
// and the member's range check (kit/DataExchange.h). The validators are kept, in the order the rows
// give them, in a CFormExchange that the dialog's DoDataExchange runs. Controls are made by the dialog
// (in its tab order) before the row names them; the form makes the labels. FormRadios and
// FormButtonRow make the exclusive choices and rows of buttons the same way.
#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/DataExchange.h"

class CExTooltipDialog;
class QAbstractButton;
class QBoxLayout;
class QGridLayout;
class QLayout;
class QPushButton;
class QRadioButton;
class QWidget;

// The exchange of one control's value with a member, and its range check.
using CFormValidator = std::function<void(CDataExchange*, QWidget*)>;

CFormValidator FormInt(int& value);
CFormValidator FormInt(int& value, int min, int max);
CFormValidator FormFloat(float& value);
CFormValidator FormFloat(float& value, float min, float max);
CFormValidator FormDouble(double& value);
CFormValidator FormDouble(double& value, double min, double max);
CFormValidator FormText(std::string& value);
CFormValidator FormCheck(bool& value);
CFormValidator FormCheck(int& value);

// The validators of a dialog's forms, run in the order they were given.
class CFormExchange {
public:
    void Add(QWidget* control, CFormValidator validator);
    void Run(CDataExchange* pDX) const;

private:
    std::vector<std::pair<QWidget*, CFormValidator>> m_Fields;
};

// One cell pair of a row: label, control, tooltip, validator. span: the control's columns.
struct SFormField {
    SFormField(const char* label, QWidget* control, const char* tip = nullptr, CFormValidator validator = {},
               int span = 1)
        : m_Label(label ? QString::fromLatin1(label) : QString()), m_pControl(control),
          m_Tip(tip ? QString::fromLatin1(tip) : QString()), m_Validator(std::move(validator)), m_Span(span)
    {}
    QString m_Label;
    QWidget* m_pControl;
    QString m_Tip;
    CFormValidator m_Validator;
    int m_Span;
};

class CDlgForm {
public:
    // A form in box's grid (made when box has no layout yet); tips are registered with dialog and
    // validators added to exchange (null: a form without validators).
    CDlgForm(CExTooltipDialog& dialog, QWidget* box, CFormExchange* exchange = nullptr);
    // A form in grid (in box), from its row row.
    CDlgForm(CExTooltipDialog& dialog, QGridLayout* grid, QWidget* box, CFormExchange* exchange = nullptr, int row = 0);

    // The next row: each field's label and control cells left to right from column 0.
    CDlgForm& Row(std::initializer_list<SFormField> fields) { return RowAt(0, fields); }
    // The same from column column.
    CDlgForm& RowAt(int column, std::initializer_list<SFormField> fields);
    // A row of headings over the columns from column.
    CDlgForm& Headings(int column, std::initializer_list<const char*> texts);
    // A control or a layout over rows x columns cells of the next row from column; the next row
    // follows it.
    CDlgForm& Span(QWidget* control, int column, int columns, int rows = 1, const char* tip = nullptr);
    CDlgForm& Span(QLayout* layout, int column, int columns, int rows = 1);
    // The same leaving the row open for the cells beside it (a tall span beside rows of fields).
    CDlgForm& Beside(QLayout* layout, int column, int columns, int rows);
    // The index of the next row.
    CDlgForm& At(int row);

    QGridLayout* Grid() const { return m_pGrid; }
    int NextRow() const { return m_Row; }

private:
    void Place(const SFormField& field, int& next);
    CExTooltipDialog& m_Dialog;
    QWidget* m_pBox;
    QGridLayout* m_pGrid;
    CFormExchange* m_pExchange;
    int m_Row = 0;
};

// Exclusive radio buttons on parent, one per text, each with its tip (tips may be fewer or none), in
// one button group with the ids 0, 1 ...; out receives them; added to layout in order when given.
void FormRadios(CExTooltipDialog& dialog, QWidget* parent, QRadioButton** out, std::initializer_list<const char*> texts,
                std::initializer_list<const char*> tips = {}, QBoxLayout* layout = nullptr);

// An item of a row of buttons, made when the row is made (so that the tab order follows the row):
// a push button with its text, tip and click handler, or any widget a maker returns (made on the
// parent it is given).
struct SFormItem {
    std::function<QWidget*(QWidget*)> m_Make;
    QString m_Tip;
};
SFormItem FormButton(const char* text, const char* tip, std::function<void()> clicked, QPushButton** out = nullptr);
SFormItem FormWidget(std::function<QWidget*(QWidget*)> make, const char* tip = nullptr);
// The items on parent, added to layout left to right.
void FormButtonRow(CExTooltipDialog& dialog, QWidget* parent, QBoxLayout* layout,
                   std::initializer_list<SFormItem> items);
