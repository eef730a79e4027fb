#pragma once
// CEventBaseSettings: the channel choice every event operation shares (a source channel, an
// optional second source, an optional list of source channels, a destination channel, the source's
// parent trace, and the label and description the destination receives), with the checks OK makes
// and its block of the settings file. The dialogs of the event operations edit a class derived from
// it; which of the choices an operation offers is said by its m_Has* flags (its dialog shows exactly
// those controls).
//
// Channels are indices 0-998 (-1: none), traces indices from 0 (-1: none).
//
// Settings-file block, after the batch head: i32 version 3, i32 source, i32 second source, i32
// destination, i32 parent trace, string label, string description, i32 append parameters, u32 list
// count, i32 list entries. Version 1 ends after the append flag; version 2 holds the list as a text.
#include <string>
#include <vector>

#include "app/BatchBaseSettings.h"

class CDataDoc;

// Appends "<file>\r\n\t<batch name>: <problem>\r\n" to the process-error text.
void AppendProcessError(const CDataDoc& doc, const std::string& batchName, const std::string& problem);

class CEventBaseSettings : public CBatchBaseSettings {
public:
    CEventBaseSettings();

    std::string GetRuntimeClassName() const override { return "CEventBaseDlg"; }
    void Serialize(CArchive& ar) override;
    // The base has no report of its own: derived classes build theirs on CBatchBaseSettings's.
    std::string GetLogHeader() const override { return {}; }

    // The choice a new dialog starts with: the source is the first channel holding events (0 when
    // none), the second source channel 1, the list those two, the destination the first empty channel
    // (-1 when none) and the parent trace the source's.
    void InitChannels(const CDataDoc* doc);

    // What OK checks (each test only where the operation offers the choices it involves): a
    // destination chosen, the same channel as source and destination where that is refused (message
    // 863), a missing parent trace where one is needed (message 901).
    bool ValidateChans() const;
    // True, after the channel's locked message, when the destination is a locked channel.
    bool IsDestChanLocked(const CDataDoc& doc) const;
    // The destination's label (the batch name in batch mode) and description (followed by the
    // report when "Append params" is set); the document is marked modified and its views told.
    virtual void UpdateDestChanText(CDataDoc& doc) const;

    int GetSourceChan() const { return m_SourceChan; }
    int GetSecondChan() const { return m_SecondChan; }
    int GetDestChan() const { return m_DestChan; }
    int GetParentTrace() const { return m_ParentTrace; }
    const std::vector<int>& GetSourceChanList() const { return m_SourceList; }
    const std::string& GetDestLabel() const { return m_Label; }
    const std::string& GetDestDescription() const { return m_Description; }
    int GetSourceEventCount(const CDataDoc& doc) const;
    void SetNeedParentTrace(bool need) { m_NeedParentTrace = need; }
    void SetAllowSameSourceDest(bool allow) { m_AllowSameSourceDest = allow; }

    // "No events in source channel." for this operation in the process-error text.
    void ReportNoEvents(const CDataDoc& doc) const;

    int m_SourceChan = 0;
    int m_SecondChan = 1;
    int m_DestChan = -1;
    int m_ParentTrace = -1;
    std::string m_Label;
    std::string m_Description;
    int m_AppendParams = 0;
    std::vector<int> m_SourceList{0, 1};

    bool m_NeedParentTrace = true;
    bool m_AllowSameSourceDest = true;

protected:
    // The channel fields of a settings-file block: i32 schema, i32 source, i32 second source, i32
    // destination, i32 parent trace, string label, string description, i32 flag, u32 list count,
    // i32 list entries. Loading starts after the schema, reads up to the flag and returns it; the list
    // follows through LoadChannelList.
    void StoreChannelFields(CArchive& ar, int schema, int flag) const;
    int LoadChannelFields(CArchive& ar);
    void LoadChannelList(CArchive& ar);

public:
    // The choices the operation offers.
    bool m_HasSource = true;
    bool m_HasSecondSource = false;
    bool m_HasSourceList = false;
    bool m_HasDest = true;
    bool m_HasParentTrace = false;
    bool m_HasAppendParams = false;
};

// One source and one destination channel; its report names both.
class CEventSel1SourceDestSettings : public CEventBaseSettings {
public:
    std::string GetRuntimeClassName() const override { return "CEventSel1SourceDest"; }
    std::string GetLogHeader() const override;
};

// Text of message 863 and 901, and of a missing destination.
extern const char* const kSameSourceDestText;
extern const char* const kNeedParentTraceText;
extern const char* const kChooseDestText;
