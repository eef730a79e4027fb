/*
 * Plays the user's part in tests: what the program shows or asks is recorded in the host's public
 * members, then answered from a queue or a hook. Each dialog takes the front entry of its queue,
 * so answers must be queued in the order the code under test asks. With its queue empty, a message
 * box gets an answer chosen from its flags, while a file dialog counts as cancelled. Log and
 * progress objects write back into the host that made them.
 */
#include "support/ScriptedHost.h"

int CScriptedHost::MessageBox(const std::string& text, unsigned type, const std::string& caption)
{
    messages.push_back({text, type, caption});
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // The low four bits hold the button set, higher ones the default button: MB_YESNO alone gives
    // IDYES, with MB_DEFBUTTON2 it gives IDNO.
    switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
    case MB_OKCANCEL: return (type & MB_DEFBUTTON2) ? IDCANCEL : IDOK;
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

bool CScriptedHost::ShowNotice(const std::string& id, const std::string& text)
{
    // A hidden notice is not recorded: with tickNoticeBoxes set, two calls with one id leave one
    // entry in notices.
    if (suppressedNotices.count(id)) return false;
    notices.push_back(text);
    if (tickNoticeBoxes) suppressedNotices.insert(id);
    return true;
}

std::optional<std::pair<std::string, int>> CScriptedHost::ChooseSaveFileAndFilter(const FileDialogSpec& spec)
{
    std::optional<std::string> path = ChooseSaveFile(spec);
    int filter = 1;
    // Taken even when the file choice was Cancel, so a cancelled dialog uses up a queued filter
    // too.
    if (!filterChoices.empty()) {
        filter = filterChoices.front();
        filterChoices.pop_front();
    }
    if (!path) return std::nullopt;
    return std::make_pair(*path, filter);
}

std::optional<std::string> CScriptedHost::ChooseSaveFile(const FileDialogSpec& spec)
{
    fileDialogs.push_back(spec);
    if (fileChoices.empty()) return std::nullopt;
    auto v = std::move(fileChoices.front());
    fileChoices.pop_front();
    if (v.empty() || v.front().empty()) return std::nullopt;
    return v.front();
}

std::optional<std::vector<std::string>> CScriptedHost::ChooseOpenFiles(const FileDialogSpec& spec)
{
    fileDialogs.push_back(spec);
    if (fileChoices.empty()) return std::nullopt;
    auto v = std::move(fileChoices.front());
    fileChoices.pop_front();
    if (v.empty()) return std::nullopt;
    return v;
}

CDataDoc* CScriptedHost::FindOrCreateDocument(const std::string&, bool* opened)
{
    if (opened) *opened = false;
    return nullptr;
}

std::unique_ptr<IProgressLog> CScriptedHost::BeginProgressLog(const std::string& title)
{
    struct CScriptedLog final : IProgressLog {
        explicit CScriptedLog(CScriptedHost& h) : host(h) {}
        void AddText(const std::string& t) override { host.logTexts.push_back(t); }
        int CheckSkipOrCancel() override
        {
            ++host.logPolls;
            return host.logPress ? host.logPress(host.logPolls) : 0;
        }
        // A reference, so the host must outlive the log.
        CScriptedHost& host;
    };
    logTexts.push_back(title);
    return std::make_unique<CScriptedLog>(*this);
}

std::unique_ptr<IProgress> CScriptedHost::BeginProgress(const std::string& title, bool)
{
    struct CScriptedProgress final : IProgress {
        explicit CScriptedProgress(CScriptedHost& h) : host(h) {}
        void SetText(const std::string& t) override { host.progressTexts.push_back(t); }
        void SetRange(std::int64_t, std::int64_t) override {}
        void SetPos(std::int64_t) override {}
        bool Cancelled() override
        {
            // The count belongs to the host and runs on from one progress to the next: with
            // cancelAfterPolls at 3, the third poll in all cancels, and so does each later one.
            ++host.progressPolls;
            if (host.cancelWhen && host.cancelWhen()) return true;
            // Only the latest text counts; the title is in the same list, so it can match before
            // any SetText.
            if (!host.cancelAtText.empty() && !host.progressTexts.empty() &&
                host.progressTexts.back() == host.cancelAtText)
                return true;
            return host.cancelAfterPolls >= 0 && host.progressPolls >= host.cancelAfterPolls;
        }
        CScriptedHost& host;
    };
    progressTexts.push_back(title);
    return std::make_unique<CScriptedProgress>(*this);
}
