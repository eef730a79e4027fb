#pragma once
// Reader dialogs for tests: records every details dialog and binary-layout request and answers
// from queues. Answers those requests for its lifetime.
#include <deque>
#include <optional>
#include <vector>

#include "formats/ReaderDialogs.h"

class CScriptedReaderDialogs {
public:
    CScriptedReaderDialogs();
    virtual ~CScriptedReaderDialogs() = default;
    CScriptedReaderDialogs(const CScriptedReaderDialogs&) = delete;
    CScriptedReaderDialogs& operator=(const CScriptedReaderDialogs&) = delete;

    // Details dialogs: each answer says whether to press Cancel and how to leave the box; with
    // the queue empty the dialog closes with OK and the box as it was shown.
    struct cDetailsAnswer {
        bool cancel = false;
        std::optional<bool> noShowAgain;
    };
    std::deque<cDetailsAnswer> detailsAnswers;
    // Binary layout: each answer is the layout entered, or nullopt for Cancel; with the queue empty
    // the layout offered is accepted.
    std::deque<std::optional<CBinaryFormatSettings>> binaryAnswers;

    // What was shown (copies, as the dialog received them).
    std::vector<cFileDetails> details;
    std::vector<int> wavBits;                      // bits per sample of each "Waveform Audio" shown
    std::vector<CBinaryFormatSettings> binaryOffered;

    // What the installed handlers call (a test may look at more of a record by overriding them).
    virtual void ShowFileDetails(cFileDetails& d);
    virtual bool AskBinaryFormat(CBinaryFormatSettings& format);

private:
    CUiRequestScope m_Scope;
};
