#include "platform/Host.h"

#include "platform/ThreadHost.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Answers every question with its default button and shows nothing.
class CSilentHost final : public IHost {
public:
    int MessageBox(const std::string&, unsigned type, const std::string&) override
    {
        return DefaultMessageBoxAnswer(type);
    }
    bool ShowNotice(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec&) override { return std::nullopt; }
    CDataDoc* FindOpenDocument(const std::string&) override { return nullptr; }
    CDataDoc* FindOrCreateDocument(const std::string&, bool* opened) override
    {
        if (opened) *opened = false;
        return nullptr;
    }
    void CloseTempDocument(CDataDoc*) override {}
    std::unique_ptr<IProgress> BeginProgress(const std::string&, bool) override
    {
        struct CNoProgress final : IProgress {
            void SetText(const std::string&) override {}
            void SetRange(std::int64_t, std::int64_t) override {}
            void SetPos(std::int64_t) override {}
            bool Cancelled() override { return false; }
        };
        return std::make_unique<CNoProgress>();
    }
};

CSilentHost g_silent;
IHost* g_host = nullptr;
thread_local IHost* t_threadHost = nullptr;

std::string VFormat(const char* format, va_list args)
{
    char buf[9998];
    std::vsnprintf(buf, sizeof buf, format, args);
    return buf;
}

} // namespace

int IMessageHost::AskSaveChanges(const std::string& text, bool canSave)
{
    const int answer = MessageBox(text, canSave ? MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2
                                                : MB_OKCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDOK || answer == IDNO) return IDNO;
    return canSave && answer == IDYES ? IDYES : IDCANCEL;
}

std::unique_ptr<IProgressLog> IHost::BeginProgressLog(const std::string&)
{
    struct CNoLog final : IProgressLog {
        void AddText(const std::string&) override {}
        int CheckSkipOrCancel() override { return 0; }
    };
    return std::make_unique<CNoLog>();
}

IHost& Host()
{
    if (t_threadHost) return *t_threadHost;
    return g_host ? *g_host : static_cast<IHost&>(g_silent);
}

int DefaultMessageBoxAnswer(unsigned type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL: return (type & MB_DEFBUTTON2) ? IDCANCEL : IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL: return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

CThreadHostScope::CThreadHostScope(IHost& host) : m_Previous(t_threadHost)
{
    t_threadHost = &host;
}

CThreadHostScope::~CThreadHostScope()
{
    t_threadHost = m_Previous;
}

bool ThreadHasOwnHost()
{
    return t_threadHost != nullptr;
}

IHost* SetHost(IHost* host)
{
    IHost* old = g_host;
    g_host = host;
    return old;
}

int MessageBoxF(unsigned type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = VFormat(format, args);
    va_end(args);
    return Host().MessageBox(text, type);
}

std::string StrFormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? std::size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = StrFormatV(format, args);
    va_end(args);
    return out;
}
