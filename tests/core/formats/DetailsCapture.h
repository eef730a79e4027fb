#pragma once
// Reader dialogs for the tests of formats with their own details record: keeps every record of type
// TDetails whole as shown (the scripted dialogs keep their common part only) and answers with Cancel
// and the do-not-show-again box as set. Answers the details requests for its lifetime.
#include <optional>
#include <vector>

#include "formats/ReaderDialogs.h"

template <class TDetails>
class CDetailsCapture {
public:
    CDetailsCapture()
    {
        m_Scope.Handle<cFileDetails>([this](cFileDetails& d) {
            ShowFileDetails(d);
            return true;
        });
    }
    CDetailsCapture(const CDetailsCapture&) = delete;
    CDetailsCapture& operator=(const CDetailsCapture&) = delete;

    void ShowFileDetails(cFileDetails& d)
    {
        if (const auto* x = dynamic_cast<const TDetails*>(&d)) shown.push_back(*x);
        d.m_Cancelled = cancel && d.m_ShowCancel;   // Cancel is hidden when not offered
        if (tick) d.m_NoShowAgain = *tick;
    }

    std::vector<TDetails> shown;
    bool cancel = false;
    std::optional<bool> tick;   // the box as the user leaves it; unset: as shown

private:
    CUiRequestScope m_Scope;
};
