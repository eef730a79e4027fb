#pragma once
// CQtReaderDialogs: the windows that answer the questions readers ask in the middle of an open (the
// details dialogs, the raw binary layout, the text table layout, the EDF+ annotation layout, "Read
// Data Format", the Spike2 sample rates and unsupported channels), and the native file's details. The shell installs one at start-up; it installs itself for its lifetime and puts the
// previous answerers back when it goes.
#include <QWidget>
#include <functional>

#include "doc/FloatDoc.h"
#include "formats/ReaderDialogs.h"
#include "formats/ReaderQuestions.h"

class CQtReaderDialogs : public IReaderDialogs, public IReaderQuestions {
public:
    // parent gives the window the dialogs open over (null: none).
    explicit CQtReaderDialogs(std::function<QWidget*()> parent = {});
    ~CQtReaderDialogs() override;
    CQtReaderDialogs(const CQtReaderDialogs&) = delete;
    CQtReaderDialogs& operator=(const CQtReaderDialogs&) = delete;

    // IReaderDialogs: the details dialog of the record's kind ("File Information", "Waveform Audio",
    // "European Data Format Information" ...) and "Binary File Properties".
    void ShowFileDetails(cFileDetails& details) override;
    bool AskBinaryFormat(CBinaryFormatSettings& format) override;
    // IReaderQuestions.
    bool AskTextFileProperties(CReadAscSettings& settings) override;
    bool AskEDFAnnotLayout(CEDFAnnotLayoutSettings& layout) override;
    bool AskReadDataFormat(CReadDataFormatSettings& format) override;
    bool AskSONSampleRates(CSONTraceTBInconsistencySettings& rates) override;
    void ShowSONUnsupportedChannels(CSONUnsupportedChanSettings& notice) override;

private:
    QWidget* Parent() const;
    static bool FloatDetailsHook(cFloatDetails& details);

    std::function<QWidget*()> m_Parent;
    IReaderDialogs* m_pPreviousDialogs = nullptr;
    IReaderQuestions* m_pPreviousQuestions = nullptr;
    const CQtReaderDialogs* m_pPreviousInstalled = nullptr;
    FloatDetailsDialog m_PreviousFloatDetails = nullptr;
};
