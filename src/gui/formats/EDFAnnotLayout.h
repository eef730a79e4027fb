#pragma once
// CEDFAnnotLayout ("Annotation Layout"): a notice that asks where the annotations of an EDF+ file go
// beyond the record-start marks of event channel a: each in an event channel of its own, or those of
// one annotation signal together. Its box stops it showing for the rest of the run.
#include "kit/NotifyNoShowAgain.h"
#include "formats/ReaderQuestions.h"

class QLineEdit;
class QRadioButton;

class CEDFAnnotLayout : public CNotifyNoShowAgain {
    Q_OBJECT
public:
    explicit CEDFAnnotLayout(const CEDFAnnotLayoutSettings& layout, QWidget* parent = nullptr);

    // Runs the notice: IDOK or IDCANCEL. After OK m_Layout holds the choice and whether the box was
    // ticked; after Cancel (or Escape) the box counts for nothing.
    int DoModal();

    CEDFAnnotLayoutSettings m_Layout;

    QRadioButton* ChoiceButton(int choice) const { return m_pChoice[choice]; }
    QLineEdit* CountEdit() const { return m_pCount; }

private:
    QRadioButton* m_pChoice[2] = {};
    QLineEdit* m_pCount = nullptr;
};
