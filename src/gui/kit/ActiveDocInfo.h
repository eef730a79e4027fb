#pragma once
// IActiveDocInfo: what the channel and trace edits and the batch base read from the active data
// document (the document of the active view): event counts, channel names and descriptions, value
// names, parent traces, trace labels. The application installs one implementation over its active
// document; with none installed, or none active, the edits' linked displays stay empty.
#include <functional>
#include <string>

class CDataDoc;

class IActiveDocInfo {
public:
    virtual ~IActiveDocInfo() = default;
    // The active data document, or null (then the other calls are not made).
    virtual CDataDoc* GetDoc() const = 0;
    virtual int GetNumEvents(int chan) const = 0;
    virtual std::string GetEventChanName(int chan) const = 0;
    virtual std::string GetEventChanDescription(int chan) const = 0;
    // The per-event value name of the channel ("Variable", "Template error", ...).
    virtual std::string GetEventChanValueName(int chan) const = 0;
    // The channel's parent trace, or -1 when it has none.
    virtual int GetEventChanParentTrace(int chan) const = 0;
    // The trace's label.
    virtual std::string GetTraceInfo(int trace) const = 0;
};

// The installed implementation, or null. Installing returns the previous one.
IActiveDocInfo* GetActiveDocInfo();
IActiveDocInfo* SetActiveDocInfo(IActiveDocInfo* info);
// The installed implementation when it has an active document, else null.
IActiveDocInfo* ActiveDocument();

// The implementation over a data document that a function gives (the program's: the document of the
// active trace view).
class CDataDocInfo : public IActiveDocInfo {
public:
    explicit CDataDocInfo(std::function<CDataDoc*()> source) : m_Source(std::move(source)) {}
    CDataDoc* GetDoc() const override { return m_Source ? m_Source() : nullptr; }
    int GetNumEvents(int chan) const override;
    std::string GetEventChanName(int chan) const override;
    std::string GetEventChanDescription(int chan) const override;
    std::string GetEventChanValueName(int chan) const override;
    int GetEventChanParentTrace(int chan) const override;
    std::string GetTraceInfo(int trace) const override;

private:
    std::function<CDataDoc*()> m_Source;
};
