#pragma once
// cAcqPropPageStimWav ("Waveform"): the open document whose traces the board plays as the stimulus
// (trace 1 on output 1, and so on). "File def" chooses it (CAcqOutputFile); the output page's
// channel count becomes the smaller of the board's outputs and the document's traces, and the output
// clock the document's sample rate, or the nearest the board can set (with a note when not exact).
// "Only use visible data" plays only the span the document's first view shows.
#include <QWidget>

class CAcqDoc;
class CAcqPropPageStim;
class CDTHost;
class QCheckBox;
class QLineEdit;
class QPushButton;

class cAcqPropPageStimWav : public QWidget {
    Q_OBJECT
public:
    cAcqPropPageStimWav(CAcqDoc& doc, CDTHost& host, CAcqPropPageStim& page, QWidget* parent = nullptr);

    virtual void UpdateFromDoc();
    void OnFileDef();

    QPushButton* m_pFileDef = nullptr;
    QLineEdit* m_pFile = nullptr;
    QCheckBox* m_pVisibleOnly = nullptr;

private:
    CAcqDoc& m_Doc;
    CDTHost& m_Host;
    CAcqPropPageStim& m_Page;
};
