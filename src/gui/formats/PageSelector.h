#pragma once
// CPageSelector: "Page " with a page number edit and its spin, and "of n": the pages of sixteen rows
// that the Spike2 dialogs show their traces in. The pages run from 1 to (traces / 16) + 1; the
// selector is enabled only with more than sixteen traces.
#include <QWidget>

class CNumericEditWithSpin;
class QLabel;

class CPageSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 16;

    explicit CPageSelector(QWidget* parent = nullptr);

    // Sets the page count for traces traces and shows page 1.
    void Init(int traces);
    int GetNumPages() const { return m_NumPages; }
    int GetPage() const;   // from 0
    void SetPage(int page);

    CNumericEditWithSpin* Edit() const { return m_pEdit; }
    QLabel* OfText() const { return m_pOf; }

signals:
    // The page shown changed (from 0).
    void PageChanged(int page);

private:
    CNumericEditWithSpin* m_pEdit = nullptr;
    QLabel* m_pOf = nullptr;
    int m_NumPages = 1;
};
