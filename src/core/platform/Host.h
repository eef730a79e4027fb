#pragma once
// What core asks of the program around it, instead of showing anything itself: message boxes and
// questions, show-again notices, progress with cancel, choosing files, and the document host.
// The gui installs a Qt implementation at start-up; tests install CScriptedHost (ScriptedHost.h).
// Without an installed host a silent default answers every question with its default button.
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CDataDoc;

// Buttons and icons of a message box (the values of the classic message-box type word).
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONSTOP = 0x10, MB_ICONERROR = 0x10, MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};
// Results.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

class IMessageHost {
public:
    virtual ~IMessageHost() = default;
    // Shows text with the buttons and icon of type; returns the button pressed (IDOK, IDYES ...).
    virtual int MessageBox(const std::string& text, unsigned type = MB_OK, const std::string& caption = {}) = 0;
    // A notice with a "do not show again" box; id names the notice. Returns true when shown.
    virtual bool ShowNotice(const std::string& id, const std::string& text) = 0;
    // Debug trace text (never shown to users).
    virtual void Trace(const std::string& text) { (void)text; }
    // The question before a modified document closes (text names it): IDYES saves (offered only when
    // canSave), IDNO discards the changes, IDCANCEL keeps the document open. Windows show the buttons
    // "Save", "Discard changes" and "Cancel"; here a message box with Yes, No and Cancel (No the
    // default), or without a save OK (discard, the default) and Cancel.
    virtual int AskSaveChanges(const std::string& text, bool canSave);
};

// Progress with Cancel for long work; poll Cancelled() regularly.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetRange(std::int64_t lo, std::int64_t hi) = 0;
    virtual void SetPos(std::int64_t pos) = 0;
    virtual bool Cancelled() = 0;   // also lets the user interface breathe
};

struct FileDialogSpec {
    std::string title;           // empty: the dialog's own title
    std::string filter;          // "text (.txt)|*.txt|all files|*.*||"
    std::string defaultExt;      // without dot
    std::string initialName;
    bool multiSelect = false;
    bool confirmOverwrite = true;   // a save dialog asks before an existing file is chosen
};

class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // Empty optional on Cancel.
    virtual std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) = 0;
    // The same, with the filter the user chose (1 for the first of spec.filter), for the commands whose
    // filter decides the file's kind. The default reports the first filter.
    virtual std::optional<std::pair<std::string, int>> ChooseSaveFileAndFilter(const FileDialogSpec& spec)
    {
        std::optional<std::string> path = ChooseSaveFile(spec);
        if (!path) return std::nullopt;
        return std::make_pair(*path, 1);
    }
    virtual std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) = 0;
};

// Opens and finds documents for code-driven work (runners, batch conversion).
class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;
    virtual CDataDoc* FindOpenDocument(const std::string& path) = 0;
    // Returns the open document for path or opens it quietly; *opened tells whether it was opened here.
    virtual CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) = 0;
    virtual void CloseTempDocument(CDataDoc* doc) = 0;
};

// A growing text log of one long operation, with Skip and Cancel (the "Progress" log window).
class IProgressLog {
public:
    virtual ~IProgressLog() = default;
    virtual void AddText(const std::string& text) = 0;
    // 0: go on; 1: the user asked to skip the item in hand; 2: to cancel. Each press is reported once.
    virtual int CheckSkipOrCancel() = 0;
    // The work is done: lets the user read the log until they close it.
    virtual void WaitForClose() {}
};

class IHost : public IMessageHost, public IFileChooser, public IDocumentHost {
public:
    // A progress object for one long operation; destroyed when the work ends.
    virtual std::unique_ptr<IProgress> BeginProgress(const std::string& title, bool cancellable = true) = 0;
    // A text log with Skip and Cancel for one long operation; the default collects nothing.
    virtual std::unique_ptr<IProgressLog> BeginProgressLog(const std::string& title);
    // Shows a text report (such as "Process errors") in a window the user reads and closes; tabWidth
    // sets its tab stops in dialog units (a quarter of the average character width), 0 the window's own.
    virtual void ShowReport(const std::string& title, const std::string& text, int tabWidth = 0)
    {
        (void)tabWidth;
        MessageBox(text, MB_OK, title);
    }
};

// The installed host. Never null: a silent default stands in until one is installed.
IHost& Host();
// Installs host (not owned); nullptr restores the silent default. Returns the previous one.
IHost* SetHost(IHost* host);

// Convenience: printf-style message box with a 9,998-character buffer (longer output is cut).
int MessageBoxF(unsigned type, const char* format, ...) __attribute__((format(printf, 2, 3)));
// printf into std::string.
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StrFormatV(const char* format, va_list args);
