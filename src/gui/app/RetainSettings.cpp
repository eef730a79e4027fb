#include "app/RetainSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Host.h"

namespace {

enum EGroup { kView, kTraces, kChannels };

struct CBoxSpec {
    ERetainFlag flag;
    const char* label;
    const char* tooltip;   // null: none
    EGroup group;
};

const CBoxSpec kBoxes[] = {
    {kRetainViewStartEnd, "View start and end", "Retain the start and end times of the current view in the next file opened.", kView},
    {kRetainViewTimeUnits, "View time units", "Retain the main view time units of the current view in the next file opened.", kView},
    {kRetainViewTimebaseType, "View timebase type", "Retain the main view timebase type (per grid or per viewport) of the current view in the next file opened.", kView},
    {kRetainViewDisplayArea, "View display area", nullptr, kView},
    {kRetainPreAmpGain, "Pre-amp gain", "Retain the experimental gain of current the file in next the file opened.", kTraces},
    {kRetainTraceGainPosition, "Trace gain and position", "Retain the gain and position settings of traces in the current view in the next file opened.", kTraces},
    {kRetainTraceAxis, "Trace axis", "Retain the axis on which each trace displays in the current view in the next file opened.", kTraces},
    {kRetainAxisHideShow, "Axis hide / show", "Retain the hide/show status of each axis in the current view in the next file opened.", kTraces},
    {kRetainTraceColour, "Trace colour", "Retain the trace colours in the current view in the next file opened.", kTraces},
    {kRetainTraceLabel, "Trace label", "Retain the labels of traces in the current view in the next file opened.", kTraces},
    {kRetainAxisLabel, "Axis label", "Retain the labels of axes in the current view in the next file opened.", kTraces},
    {kRetainLineDot, "Line / dot", "Retain the view line or dot setting of traces in the current view in the next file opened.", kTraces},
    {kRetainChannelHideShow, "Channel hide / show", "Retain the hide/show status of each event channelin the current view in the next file opened.", kChannels},
    {kRetainChannelPosition, "Channel position", "Retain the position of each event channel in the current view in the next file opened.", kChannels},
    {kRetainChannelColour, "Channel colour", "Retain the base colour of each event channel in the current view in the next file opened.", kChannels},
    {kRetainChannelLabel, "Channel label", "Retain the label of each event channel in the current view in the next file opened.", kChannels},
    {kRetainChannelDescription, "Channel description", "Retain the description of each event channel in the current view in the next file opened.", kChannels},
    {kRetainChannelParentTrace, "Channel parent trace", "Retain the parent trace of each event channel in the current view in the next file opened.", kChannels},
    {kRetainNumericDisplay, "Numeric display", nullptr, kChannels},
    {kRetainViewSize, "View size", "Retain the size of the current view in the next file opened.", kView},
    {kRetainDotSize, "Dot size", "Retain the dot size in the current view in the next file opened.", kView},
    {kRetainShowEvents, "Show events", "Retain the status of the show events option in the current view in the next file opened.", kView},
    {kRetainShowMarkers, "Show markers", "Retain the status of the show markers option in the current view in the next file opened.", kView},
    {kRetainShowAxes, "Show axes", "Retain the status of the show axes option in the current view in the next file opened.", kView},
    {kRetainShowSlider, "Show slider", "Retain the status of the show slider option in the current view in the next file opened.", kView},
    {kRetainShowTraceLabels, "Show trace labels", "Retain the status of the show trace labels option in the current view in the next file opened.", kTraces},
    {kRetainShowTraceIDs, "Show trace IDs", "Retain the status of the show trace IDs option in the current view in the next file opened.", kTraces},
    {kRetainShowTraceAnnotations, "Show trace annotations", "Retain the status of the show trace annotations option in the current view in the next file opened.", kTraces},
    {kRetainShowScaleBars, "Show scale bars", "Retain the status of the show scale bars (if available) option in the current view in the next file opened.", kTraces},
    {kRetainShowGrid, "Show grid", "Retain the status of the show grid option in the current view in the next file opened.", kView},
    {kRetainShowChannelLabels, "Show channel labels", "Retain the hide/show channel label status in the current view in the next file opened.", kChannels},
};
static_assert(std::size(kBoxes) == kRetainFlagCount, "one box per retain flag");

} // namespace

CRetainSettings::CRetainSettings(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Retain Current Settings"));
    const char* titles[] = {"View", "Data traces", "Event channels"};
    QGroupBox* groups[3];
    QVBoxLayout* columns[3];
    for (int g = 0; g < 3; ++g) {
        groups[g] = new QGroupBox(tr(titles[g]), this);
        columns[g] = new QVBoxLayout(groups[g]);
    }
    for (const CBoxSpec& b : kBoxes) {
        auto* box = new QCheckBox(tr(b.label), groups[b.group]);
        if (b.tooltip) box->setToolTip(tr(b.tooltip));
        columns[b.group]->addWidget(box);
        m_Boxes[b.flag] = box;
    }
    auto* explain = new QLabel(tr("The value of selected items in the current active view will be replicated into the "
                                  "next file to be opened, which then itself becomes the current active view."), this);
    explain->setWordWrap(true);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setToolTip(tr("Close dialog."));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* all = new QPushButton(tr("All"), this);
    auto* none = new QPushButton(tr("None"), this);
    auto* groupRow = new QHBoxLayout;
    for (int g = 0; g < 3; ++g) {
        columns[g]->addStretch();
        groupRow->addWidget(groups[g]);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groupRow);
    layout->addWidget(explain);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CRetainSettings::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(all, &QPushButton::clicked, this, &CRetainSettings::OnBnClickedAll);
    connect(none, &QPushButton::clicked, this, &CRetainSettings::OnBnClickedNone);
    FlagsToBoxes();
}

void CRetainSettings::FlagsToBoxes()
{
    for (int i = 0; i < kRetainFlagCount; ++i) m_Boxes[i]->setChecked(RetainFlags[i] != 0);
}

void CRetainSettings::SetAll(int value)
{
    RetainFlags.fill(value);
    FlagsToBoxes();
}

int CRetainSettings::DoModal()
{
    FlagsToBoxes();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CRetainSettings::accept()
{
    for (int i = 0; i < kRetainFlagCount; ++i) RetainFlags[i] = m_Boxes[i]->isChecked() ? 1 : 0;
    QDialog::accept();
}
