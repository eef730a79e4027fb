#include "app/AppSettings.h"

#include <QSettings>

#include "app/Globals.h"

namespace {

struct COptionSpec {
    const char* name;
    int* value;
    int fallback;
    bool (*valid)(int);
};

bool AnyInt(int) { return true; }
bool ZeroOne(int v) { return v == 0 || v == 1; }
bool Margin(int v) { return v >= 0 && v <= 20; }   // the Options dialog's range
bool ChannelNaming(int v) { return v == 26 || v == 999; }
bool BootstrapRange(int v)
{
    return v > 0 && v <= kMaxBootstrapReps;
}

const COptionSpec kOptions[] = {
    {kOptExpandContractFocus, &ExpandContractFocus, 1, ZeroOne},
    {kOptCancelSelectionAfterAction, &CancelSelectionAfterAction, 0, AnyInt},
    {kOptHitMargin, &HitMargin, 3, Margin},
    {kOptEventChannelNumber, &EventChannelNumber, 26, ChannelNaming},
    {kOptBootstrapReps, &BootstrapReps, 1000, BootstrapRange},
};

} // namespace

void CAppSettings::LoadOptions(QSettings& settings)
{
    settings.beginGroup(QString::fromLatin1(kOptionsSection));
    for (const COptionSpec& o : kOptions) {
        bool ok = false;
        const int v = settings.value(QString::fromLatin1(o.name), o.fallback).toInt(&ok);
        *o.value = ok && o.valid(v) ? v : o.fallback;
    }
    settings.endGroup();
}

void CAppSettings::SaveOptions(QSettings& settings)
{
    settings.beginGroup(QString::fromLatin1(kOptionsSection));
    for (const COptionSpec& o : kOptions) settings.setValue(QString::fromLatin1(o.name), *o.value);
    settings.endGroup();
    settings.sync();
}
