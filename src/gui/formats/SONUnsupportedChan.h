#pragma once
// CSONUnsupportedChan ("Unsupported Channels"): the channel kinds of a Spike2 file that are not
// shown, with "Do not show this warning again".
#include <QDialog>

#include "formats/ReaderQuestions.h"

class QCheckBox;

class CSONUnsupportedChan : public QDialog {
    Q_OBJECT
public:
    explicit CSONUnsupportedChan(const CSONUnsupportedChanSettings& notice, QWidget* parent = nullptr);

    // Runs the notice; m_Notice.m_NoShowAgain then holds the box, however it closed.
    void DoModal();

    CSONUnsupportedChanSettings m_Notice;

    QCheckBox* NoShowAgainCheck() const { return m_pNoShowAgain; }
    QCheckBox* AdcMarkerCheck() const { return m_pAdcMarker; }
    QCheckBox* RealMarkerCheck() const { return m_pRealMarker; }

private:
    QCheckBox* m_pNoShowAgain = nullptr;
    QCheckBox* m_pAdcMarker = nullptr;
    QCheckBox* m_pRealMarker = nullptr;
};
