#pragma once
// A host for tests: records every text shown and answers questions from a queue.
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Host.h"

class CScriptedHost : public IHost {
public:
    struct Message {
        std::string text;
        unsigned type;
        std::string caption = {};   // a report's title
    };

    CScriptedHost() { m_previous = SetHost(this); }
    ~CScriptedHost() override { SetHost(m_previous); }
    CScriptedHost(const CScriptedHost&) = delete;
    CScriptedHost& operator=(const CScriptedHost&) = delete;

    // Queued answers: message-box buttons, file choices (empty string = Cancel).
    std::deque<int> answers;
    std::deque<std::vector<std::string>> fileChoices;
    // The filter chosen with the next save file (1 for the first); the first when none is queued.
    std::deque<int> filterChoices;
    // Progress: Cancelled() returns true once it has been polled cancelAfterPolls times (-1: never).
    long cancelAfterPolls = -1;
    // ... or once the progress shows this text (empty: never), however often it was polled before.
    std::string cancelAtText;
    // ... or whenever this says so (empty: never).
    std::function<bool()> cancelWhen;

    // What was shown.
    std::vector<Message> messages;
    std::vector<std::string> notices;
    // The user ticks each notice's do-not-show-again box: later notices of the same id stay hidden.
    bool tickNoticeBoxes = false;
    std::set<std::string> suppressedNotices;
    std::vector<std::string> traces;
    std::vector<std::string> progressTexts;
    std::vector<FileDialogSpec> fileDialogs;   // every file dialog asked for, answered or not
    long progressPolls = 0;

    int MessageBox(const std::string& text, unsigned type, const std::string& caption) override;
    bool ShowNotice(const std::string& id, const std::string& text) override;
    void Trace(const std::string& text) override { traces.push_back(text); }
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override;
    std::optional<std::pair<std::string, int>> ChooseSaveFileAndFilter(const FileDialogSpec& spec) override;
    std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) override;
    CDataDoc* FindOpenDocument(const std::string&) override { return nullptr; }
    CDataDoc* FindOrCreateDocument(const std::string&, bool* opened) override;
    void CloseTempDocument(CDataDoc*) override {}
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, bool cancellable) override;
    // A text log: its texts go to logTexts; each poll of Skip and Cancel (counted in logPolls)
    // answers logPress(poll number from 1) when given, else 0.
    std::unique_ptr<IProgressLog> BeginProgressLog(const std::string& title) override;
    std::function<int(long)> logPress;
    std::vector<std::string> logTexts;
    long logPolls = 0;

    // The last message's text, or empty.
    std::string LastMessage() const { return messages.empty() ? std::string() : messages.back().text; }

private:
    IHost* m_previous = nullptr;
};
