/*
 * Connects the requests of readers to modal dialogs. The constructor registers one handler per
 * request type in m_Scope; a handler opens the matching dialog, waits for it to close and writes
 * the result into the caller's record. Questions answer true for OK and false otherwise. Notices
 * and the common file details answer true however they are closed, with the outcome in the
 * record's flags, while the native file's details also answer false on Cancel.
 */
#include "formats/QtReaderDialogs.h"

#include <QApplication>
#include <memory>

#include "formats/AxographDoc.h"
#include "formats/AxonDetails.h"
#include "formats/AxonDoc.h"
#include "formats/BinaryFormat.h"
#include "formats/CEDDoc.h"
#include "formats/CEDinfo.h"
#include "formats/DtxDetails.h"
#include "formats/EDFAnnotLayout.h"
#include "formats/EDFInfo.h"
#include "formats/FileDetails.h"
#include "formats/FloatDetails.h"
#include "formats/FreeFileDetails.h"
#include "formats/Info.h"
#include "formats/MultiChanInfo.h"
#include "formats/ReadAsc.h"
#include "formats/ReadDataFormat.h"
#include "formats/RefrDetails.h"
#include "formats/SKMDetails.h"
#include "formats/SONDetails.h"
#include "formats/SONTraceTBInconsistency.h"
#include "formats/SONUnsupportedChan.h"
#include "formats/Spike2Doc.h"
#include "formats/WavDetails.h"
#include "platform/Host.h"

namespace {

// Runs dialog TDlg on a copy of value (its member member); OK copies the edited value back.
template <class TDlg, class TValue> bool AskWith(TValue& value, TValue TDlg::*member, QWidget* parent)
{
    // The dialog is constructed from a parent alone, so its value has to be set through the member
    // pointer before DoModal shows it.
    TDlg dlg(parent);
    dlg.*member = value;
    // Leaves the caller's value untouched when the dialog is cancelled.
    if (dlg.DoModal() != IDOK) return false;
    value = dlg.*member;
    return true;
}

} // namespace

// The handlers capture this, so they must not outlive the object. m_Scope is declared after
// m_Parent and is therefore destroyed first, while everything the handlers use still exists.
CQtReaderDialogs::CQtReaderDialogs(std::function<QWidget*()> parent) : m_Parent(std::move(parent))
{
    // A request that only shows something answers true; its record carries what the user did.
    const auto shown = [](auto show) {
        // show is captured by value, because the handler runs long after this constructor and its
        // locals are gone.
        return [show](auto& request) {
            show(request);
            return true;
        };
    };
    // One registration under the base type covers the derived records too; ShowFileDetails finds
    // out which kind it was given.
    m_Scope.Handle<cFileDetails>(shown([this](cFileDetails& d) { ShowFileDetails(d); }));
    m_Scope.Handle<CBinaryFormatSettings>([this](CBinaryFormatSettings& f) { return AskBinaryFormat(f); });
    m_Scope.Handle<CReadAscSettings>([this](CReadAscSettings& s) { return AskTextFileProperties(s); });
    m_Scope.Handle<CEDFAnnotLayoutSettings>([this](CEDFAnnotLayoutSettings& l) { return AskEDFAnnotLayout(l); });
    m_Scope.Handle<CReadDataFormatSettings>([this](CReadDataFormatSettings& f) { return AskReadDataFormat(f); });
    m_Scope.Handle<CSONTraceTBInconsistencySettings>(
        [this](CSONTraceTBInconsistencySettings& r) { return AskSONSampleRates(r); });
    m_Scope.Handle<CSONUnsupportedChanSettings>(
        shown([this](CSONUnsupportedChanSettings& n) { ShowSONUnsupportedChannels(n); }));
    m_Scope.Handle<cFloatDetails>([this](cFloatDetails& d) {
        d.m_Cancelled = ShowFloatDetails(d, Parent());
        return !d.m_Cancelled;
    });
}

CQtReaderDialogs::~CQtReaderDialogs() = default;

QWidget* CQtReaderDialogs::Parent() const
{
    // A reader may ask while another modal dialog is open. The new window then goes over that
    // dialog and not over the main window, which the dialog blocks. With no modal dialog and no
    // m_Parent function, the result is null and the window opens without a parent.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return m_Parent ? m_Parent() : nullptr;
}

void CQtReaderDialogs::ShowFileDetails(cFileDetails& details)
{
    std::unique_ptr<CFileDetails> dlg;
    // The first match wins, so a record type derived from another one in this chain must be tested
    // before its base; a plain cFileDetails falls through to the common dialog. The static_cast at
    // the end depends on this choice: a cMultiChanInfo record has to reach the CMultiChanInfo
    // branch.
    if (const auto* edf = dynamic_cast<const cEDFDetails*>(&details)) dlg = std::make_unique<CEDFInfo>(*edf, Parent());
    else if (const auto* wav = dynamic_cast<const cWavDetails*>(&details)) dlg = std::make_unique<CWavDetails>(*wav, Parent());
    else if (const auto* abf = dynamic_cast<const cAxonDetails*>(&details)) dlg = std::make_unique<CAxonDetails>(*abf, Parent());
    else if (const auto* text = dynamic_cast<const cFreeFileDetails*>(&details))
        dlg = std::make_unique<CFreeFileDetails>(*text, Parent());
    else if (const auto* son = dynamic_cast<const cSONDetails*>(&details)) dlg = std::make_unique<CSONDetails>(*son, Parent());
    else if (const auto* cfs = dynamic_cast<const cCEDinfo*>(&details)) dlg = std::make_unique<CCEDinfo>(*cfs, Parent());
    else if (const auto* skm = dynamic_cast<const cSKMDetails*>(&details)) dlg = std::make_unique<CSKMDetails>(*skm, Parent());
    else if (const auto* ecr = dynamic_cast<const cECRInfo*>(&details)) dlg = std::make_unique<CInfo>(*ecr, Parent());
    else if (const auto* refr = dynamic_cast<const cRefrDetails*>(&details))
        dlg = std::make_unique<CRefrDetails>(*refr, Parent());
    else if (const auto* dtx = dynamic_cast<const cDtxDetails*>(&details)) dlg = std::make_unique<CDtxDetails>(*dtx, Parent());
    else if (const auto* mcd = dynamic_cast<const cMultiChanInfo*>(&details))
        dlg = std::make_unique<CMultiChanInfo>(*mcd, Parent());
    else dlg = std::make_unique<CFileDetails>(details, Parent());
    dlg->DoModal();
    // Only the flags return to the reader. Numbers or a comment edited in the dialog are discarded
    // with it.
    details.m_Cancelled = dlg->m_Details.m_Cancelled;
    details.m_NoShowAgain = dlg->m_Details.m_NoShowAgain;
    // "Check for gaps on exit dialog" goes back to the reader, which acts on it.
    if (auto* mcd = dynamic_cast<cMultiChanInfo*>(&details))
        mcd->m_CheckForGaps = static_cast<CMultiChanInfo*>(dlg.get())->m_Info.m_CheckForGaps;
}

bool CQtReaderDialogs::AskBinaryFormat(CBinaryFormatSettings& format)
{
    return AskWith(format, &CBinaryFormat::m_Format, Parent());
}

bool CQtReaderDialogs::AskTextFileProperties(CReadAscSettings& settings)
{
    return AskWith(settings, &CReadAsc::m_Settings, Parent());
}

bool CQtReaderDialogs::AskEDFAnnotLayout(CEDFAnnotLayoutSettings& layout)
{
    // A notice without a parent window.
    CEDFAnnotLayout dlg(layout, nullptr);
    const bool ok = dlg.DoModal() == IDOK;
    // Copied back whatever the answer, unlike AskWith, which keeps the old value unless OK was
    // pressed.
    layout = dlg.m_Layout;
    return ok;
}

bool CQtReaderDialogs::AskReadDataFormat(CReadDataFormatSettings& format)
{
    return AskWith(format, &CReadDataFormat::m_Format, Parent());
}

bool CQtReaderDialogs::AskSONSampleRates(CSONTraceTBInconsistencySettings& rates)
{
    // A dialog without a parent window.
    return AskWith(rates, &CSONTraceTBInconsistency::m_Rates, nullptr);
}

void CQtReaderDialogs::ShowSONUnsupportedChannels(CSONUnsupportedChanSettings& notice)
{
    CSONUnsupportedChan dlg(notice, Parent());
    dlg.DoModal();
    // The button used doesn't matter here; the box is the only result.
    notice.m_NoShowAgain = dlg.m_Notice.m_NoShowAgain;
}
