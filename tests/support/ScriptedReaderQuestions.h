#pragma once
// Reader questions for tests: records every request and answers from queues. Answers those
// requests for its lifetime.
#include <deque>
#include <optional>
#include <vector>

#include "formats/ReaderQuestions.h"

class CScriptedReaderQuestions {
public:
    CScriptedReaderQuestions()
    {
        m_Scope.Handle<CReadAscSettings>([this](CReadAscSettings& s) { return AskTextFileProperties(s); });
        m_Scope.Handle<CEDFAnnotLayoutSettings>([this](CEDFAnnotLayoutSettings& l) { return AskEDFAnnotLayout(l); });
        m_Scope.Handle<CSONTraceTBInconsistencySettings>(
            [this](CSONTraceTBInconsistencySettings& r) { return AskSONSampleRates(r); });
        m_Scope.Handle<CSONUnsupportedChanSettings>([this](CSONUnsupportedChanSettings& n) {
            ShowSONUnsupportedChannels(n);
            return true;
        });
    }
    CScriptedReaderQuestions(const CScriptedReaderQuestions&) = delete;
    CScriptedReaderQuestions& operator=(const CScriptedReaderQuestions&) = delete;

    // Each answer is what the user leaves in the dialog, or nullopt for Cancel; with a queue empty
    // the dialog closes with OK and the values offered.
    std::deque<std::optional<CReadAscSettings>> textAnswers;
    std::deque<std::optional<CEDFAnnotLayoutSettings>> layoutAnswers;
    std::deque<std::optional<CSONTraceTBInconsistencySettings>> rateAnswers;
    // The state the user leaves the box of "Unsupported Channels" in; unset: as shown.
    std::optional<bool> unsupportedNoShowAgain;

    // What was offered (copies, as the dialog received them).
    std::vector<CReadAscSettings> textOffered;
    std::vector<CEDFAnnotLayoutSettings> layoutOffered;
    std::vector<CSONTraceTBInconsistencySettings> rateOffered;
    std::vector<CSONUnsupportedChanSettings> unsupportedShown;

    bool AskTextFileProperties(CReadAscSettings& settings) { return Answer(settings, textOffered, textAnswers); }
    bool AskEDFAnnotLayout(CEDFAnnotLayoutSettings& layout)
    {
        return Answer(layout, layoutOffered, layoutAnswers);
    }
    bool AskSONSampleRates(CSONTraceTBInconsistencySettings& rates)
    {
        return Answer(rates, rateOffered, rateAnswers);
    }
    void ShowSONUnsupportedChannels(CSONUnsupportedChanSettings& notice)
    {
        unsupportedShown.push_back(notice);
        if (unsupportedNoShowAgain) notice.m_NoShowAgain = *unsupportedNoShowAgain;
    }

private:
    template <class T>
    static bool Answer(T& value, std::vector<T>& offered, std::deque<std::optional<T>>& answers)
    {
        offered.push_back(value);
        if (answers.empty()) return true;
        const std::optional<T> a = answers.front();
        answers.pop_front();
        if (!a) return false;
        value = *a;
        return true;
    }

    CUiRequestScope m_Scope;
};
