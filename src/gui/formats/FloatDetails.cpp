/*
 * Fits the native document's record to the common details dialog. CommonDetails copies it into a
 * cFileDetails for the base class to show, and this class adds the version row. ShowFloatDetails
 * runs the dialog and hands back the box and the Cancel state; numbers typed by the user stay in
 * the dialog.
 */
#include "formats/FloatDetails.h"

#include "app/NumberText.h"
#include "kit/EditEnter.h"

namespace {

cFileDetails CommonDetails(const cFloatDetails& d)
{
    cFileDetails c;
    c.m_NumTraces = d.m_NumTraces;
    c.m_NumSamples = d.m_NumSamples;
    c.m_NoShowAgain = d.m_QuietOpen;
    c.m_SampleInterval = d.m_SampleInterval;
    // The duration is a float: shown as the number it stands for, not its double expansion.
    c.m_Duration = FloatAsDecimal(d.m_Duration);
    c.m_Comment = d.m_Comment;
    c.m_Path = d.m_Path;
    c.m_ShowCancel = d.m_Opening;
    return c;
}

} // namespace

CFloatDetails::CFloatDetails(const cFloatDetails& details, QWidget* parent)
    : CFileDetails(CommonDetails(details), QStringLiteral("File Information"), parent), m_Version(details.m_Version)
{
    // Must be created before LayOut, which takes the pointer as it is at that moment.
    m_pVersion = new CEditEnter(this);
    LayOut({{tr("Number of traces"), m_pTraces},
            {tr("Number samples per trace"), m_pSamples},
            {tr("Sample interval (ms)"), m_pInterval},
            {tr("Total duration (ms)"), m_pDuration},
            {tr("File version number"), m_pVersion}});
}

bool CFloatDetails::OnInitDialog()
{
    CFileDetails::OnInitDialog();
    AddToolTip(m_pVersion, tr("Format version number of file being loaded."));
    return true;
}

void CFloatDetails::DoDataExchange(CDataExchange* pDX)
{
    CFileDetails::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate || m_pVersion->isModified()) DDX_Text(pDX, m_pVersion, m_Version);
}

bool ShowFloatDetails(cFloatDetails& details, QWidget* parent)
{
    CFloatDetails dlg(details, parent);
    dlg.DoModal();
    // Valid after Cancel as well, because reject() stores the box before closing.
    details.m_QuietOpen = dlg.m_Details.m_NoShowAgain;
    return dlg.m_Details.m_Cancelled;
}
