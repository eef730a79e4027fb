#pragma once
// CLinkedLimits: two boxes whose values bound each other (a lower and an upper cut-off, a start and
// an end time, an axis maximum and minimum). A user who types a new lower limit above the old upper
// one, meaning to raise the upper one next, keeps what was typed:
//  - while the pair as typed is crossed, nothing is taken from it (the dialog goes on with the last
//    pair that was in order), no message interrupts the typing, and both boxes are marked (red text,
//    a tip that names the box to change);
//  - when the dialog is accepted or the values are used while the pair is crossed, a message names
//    the box to change and that box gets the focus.
// The box to change is the one the user did not type into last: the other holds the new value.
//
//   DoDataExchange:  const double a = m_Start, b = m_End;
//                    DDX_Text(pDX, m_pStart, m_Start); DDX_Text(pDX, m_pEnd, m_End);
//                    m_pTimes->Exchange(pDX, m_Start, m_End, a, b, m_Start < m_End);
//   accept():        if (!UpdateData(true) || !m_pTimes->CheckInUse()) return;
#include <QObject>
#include <QPalette>
#include <QString>

#include "kit/DataExchange.h"

class QLineEdit;

class CLinkedLimits : public QObject {
    Q_OBJECT
public:
    // rule: the sentence that says how the two must stand ("Lower cutoff frequency should be below
    // upper cutoff frequency."); the names are the boxes' labels.
    CLinkedLimits(QLineEdit* low, const QString& lowName, QLineEdit* high, const QString& highName, const QString& rule,
                  QObject* parent = nullptr);

    // Saving, after both boxes were read into low and high: a crossed pair (inOrder false) puts back
    // the pair they replaced and marks the boxes; a pair in order clears the mark. Loading clears
    // the mark (the boxes show the members).
    template <typename T>
    void Exchange(CDataExchange* pDX, T& low, T& high, T oldLow, T oldHigh, bool inOrder)
    {
        if (pDX->m_bSaveAndValidate && !inOrder) {
            low = oldLow;
            high = oldHigh;
            Mark(true);
        } else {
            Mark(false);
        }
    }
    // The boxes as typed are crossed (set by Exchange or Mark).
    bool IsCrossed() const { return m_bCrossed; }
    void Mark(bool crossed);
    // True when the pair is in order; otherwise the message naming the box to change, the focus on
    // that box, false.
    bool CheckInUse();
    // The box to change and the whole message CheckInUse shows.
    QLineEdit* BoxToChange() const;
    QString Message() const;

private:
    struct SBox {
        QLineEdit* edit;
        QString name;
        QString tip;
        QPalette palette;
    };
    SBox m_Low, m_High;
    QString m_Rule;
    QLineEdit* m_pLastTyped = nullptr;
    bool m_bCrossed = false;
};
