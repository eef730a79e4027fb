/*
 * Joins the two-channel dialog to its 3-D controls, passing set-up and data exchange to the base
 * first and then to the controls.
 */
#include "graphs/gl/Base3DSelGraphDlg.h"

CBase3DSelGraphDlg::CBase3DSelGraphDlg(const SControls& controls, EAnalysisWnd kind, QWidget* parent)
    : CBase2EvChanAnalRgn(controls, kind, parent), m_pControls(new CGl3DScatterControls(*this, MainLayout()))
{
    // The callbacks go through the dialog's virtual handlers, so a subclass's override also runs
    // when the controls report the event.
    m_pControls->m_SelToggle = [this] { OnSelToggle(); };
    m_pControls->m_DoneSelecting = [this] { OnDoneSelecting(); };
}

CBase3DSelGraphDlg::~CBase3DSelGraphDlg() = default;

void CBase3DSelGraphDlg::RefreshData(int)
{
    RetrieveData();
}

bool CBase3DSelGraphDlg::OnInitDialog()
{
    CBase2EvChanAnalRgn::OnInitDialog();
    m_pControls->Init();
    return true;
}

void CBase3DSelGraphDlg::DoDataExchange(CDataExchange* pDX)
{
    CBase2EvChanAnalRgn::DoDataExchange(pDX);
    m_pControls->DoDataExchange(pDX);
}
