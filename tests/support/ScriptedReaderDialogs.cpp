/*
 * Answers the readers' requests for file details and binary layouts without opening a window. The
 * constructor installs handlers that pass each request to a virtual method, which records it
 * before changing it.
 */
#include "support/ScriptedReaderDialogs.h"

CScriptedReaderDialogs::CScriptedReaderDialogs()
{
    m_Scope.Handle<cFileDetails>([this](cFileDetails& d) {
        ShowFileDetails(d);
        return true;
    });
    m_Scope.Handle<CBinaryFormatSettings>([this](CBinaryFormatSettings& f) { return AskBinaryFormat(f); });
}

void CScriptedReaderDialogs::ShowFileDetails(cFileDetails& d)
{
    // The copy keeps just the cFileDetails part of a derived record, so the bits per sample are
    // saved separately.
    details.push_back(d);
    if (const auto* wav = dynamic_cast<const cWavDetails*>(&d)) wavBits.push_back(wav->m_BitsPerSample);
    d.m_Cancelled = false;
    if (detailsAnswers.empty()) return;
    const cDetailsAnswer a = detailsAnswers.front();
    detailsAnswers.pop_front();
    d.m_Cancelled = a.cancel && d.m_ShowCancel;   // Cancel is hidden when not offered
    if (a.noShowAgain) d.m_NoShowAgain = *a.noShowAgain;
}

bool CScriptedReaderDialogs::AskBinaryFormat(CBinaryFormatSettings& format)
{
    binaryOffered.push_back(format);
    if (binaryAnswers.empty()) return true;
    const std::optional<CBinaryFormatSettings> a = binaryAnswers.front();
    binaryAnswers.pop_front();
    // Cancel leaves the caller's format as it was offered.
    if (!a) return false;
    format = *a;
    return true;
}
