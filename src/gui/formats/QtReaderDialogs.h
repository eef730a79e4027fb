#pragma once
// CQtReaderDialogs: the windows that answer the requests readers make in the middle of an open (the
// details dialogs, the raw binary layout, the text table layout, the EDF+ annotation layout, "Read
// Data Format", the Spike2 sample rates and unsupported channels), and the native file's details.
// The shell makes one at start-up; it answers those requests (AskUser) for its lifetime, and the
// answerers installed before it answer again when it goes.
#include <QWidget>
#include <functional>

#include "doc/FloatDoc.h"
#include "formats/ReaderDialogs.h"
#include "formats/ReaderQuestions.h"
#include "platform/UiRequests.h"

class CQtReaderDialogs {
public:
    // parent gives the window the dialogs open over (null: none).
    explicit CQtReaderDialogs(std::function<QWidget*()> parent = {});
    ~CQtReaderDialogs();
    CQtReaderDialogs(const CQtReaderDialogs&) = delete;
    CQtReaderDialogs& operator=(const CQtReaderDialogs&) = delete;

    // The details dialog of the record's kind ("File Information", "Waveform Audio", "European Data
    // Format Information" ...) and "Binary File Properties".
    void ShowFileDetails(cFileDetails& details);
    bool AskBinaryFormat(CBinaryFormatSettings& format);
    // The questions of ReaderQuestions.h.
    bool AskTextFileProperties(CReadAscSettings& settings);
    bool AskEDFAnnotLayout(CEDFAnnotLayoutSettings& layout);
    bool AskReadDataFormat(CReadDataFormatSettings& format);
    bool AskSONSampleRates(CSONTraceTBInconsistencySettings& rates);
    void ShowSONUnsupportedChannels(CSONUnsupportedChanSettings& notice);

private:
    QWidget* Parent() const;

    std::function<QWidget*()> m_Parent;
    CUiRequestScope m_Scope;
};
