#pragma once
// CStimPreviewStrip: the preview of one output channel's stimulus, drawn in red over the preview
// duration (the document's m_dPreviewDuration), with a "Preview dur" edit under it. In the pulse
// editor it draws the pulses at the current repetition, marks the selected pulse with a tick and
// picks a pulse by a click on its outline; for the simple train it draws the stored rectangles.
#include <QWidget>
#include <functional>

#include "acquisition/stimulus/PulsePreview.h"

class CAcqDoc;
class QLineEdit;
class CNumericEditWithSpin;

class CStimPreviewStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickRoom = 10;   // pixels above the strip for the selected pulse's tick

    CStimPreviewStrip(CAcqDoc& doc, bool sequenced, QWidget* parent = nullptr);

    // The output channel (from 0) and the selected pulse number (from 1; 0 none) shown.
    std::function<int()> m_fnChannel;
    std::function<int()> m_fnPulse;
    // A click on the strip (the pulse number under it, 0 for none).
    std::function<void(int)> m_fnPicked;

    // Recomputes the columns from the document and repaints.
    void Recompute();
    const CPulsePreview& Preview() const { return m_Preview; }
    // The pulse number at (x, y) of this widget.
    int PulseAt(int x, int y) const { return m_Preview.HitTest(x, y); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    CAcqDoc& m_Doc;
    bool m_bSequenced;
    CPulsePreview m_Preview;
};

// The "Preview dur" edit of a strip, bound to the document's preview duration: a value that differs
// from the old by 1e-7 or more recomputes the strip when the edit loses the focus.
QLineEdit* MakePreviewDurationEdit(CAcqDoc& doc, CStimPreviewStrip* strip, QWidget* parent);

// Puts a preview under the simple train (page: the train's widget, channel its channel spin): it is
// recomputed whenever one of the train's values changes.
CStimPreviewStrip* AttachTrainPreview(QWidget* page, CAcqDoc& doc, CNumericEditWithSpin* channel);
