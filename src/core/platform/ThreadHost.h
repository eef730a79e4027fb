#pragma once
// A host of the calling thread's own: a worker that opens its own documents and keeps its own
// messages, so that nothing it does reaches the program's windows. While the scope lasts, Host()
// on that thread is the given host, requests to the user (UiRequests.h) get their default answers,
// and the document shell's requests (Document.h) are done at once without the program (its
// documents are the worker's alone).
class IHost;

class CThreadHostScope {
public:
    explicit CThreadHostScope(IHost& host);
    ~CThreadHostScope();
    CThreadHostScope(const CThreadHostScope&) = delete;
    CThreadHostScope& operator=(const CThreadHostScope&) = delete;

private:
    IHost* m_Previous;
};

// Whether the calling thread has a host of its own.
bool ThreadHasOwnHost();

// The button a message box of type answers when nobody is asked: its default one.
int DefaultMessageBoxAnswer(unsigned type);
