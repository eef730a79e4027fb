/*
 * Adds the shared 3-D scatter controls to the region analysis dialog and passes initialisation and
 * data exchange on to them, after the base class has done its own. Until CreateGraph3D has run,
 * m_pControls is null and both overrides do the base work alone.
 */
#include "events/analysis/EventAnalRgn3DGraphBase.h"

#include <QToolButton>

#include "events/edit/EventAnalRgnSettings.h"

CEventAnalRgn3DGraphBase::CEventAnalRgn3DGraphBase(std::unique_ptr<CEventAnalRgnSettings> settings, EAnalysisWnd kind,
                                                   QWidget* parent)
    : CEventAnalRgnBase(std::move(settings), kind, parent)
{}

CEventAnalRgn3DGraphBase::~CEventAnalRgn3DGraphBase() = default;

// A derived constructor calls this before it uses Controls3D or the background colour methods,
// which need m_pControls.
void CEventAnalRgn3DGraphBase::CreateGraph3D(QVBoxLayout* layout)
{
    m_pControls = new CGl3DScatterControls(*this, layout);
    m_pControls->m_bShowLines = 0;   // the event graphs start without joining lines
}

bool CEventAnalRgn3DGraphBase::OnInitDialog()
{
    CEventAnalRgnBase::OnInitDialog();
    if (!m_pControls) return true;
    m_pControls->Init();
    AddToolTip(m_pControls->m_pCopy,
               tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    return true;
}

void CEventAnalRgn3DGraphBase::DoDataExchange(CDataExchange* pDX)
{
    CEventAnalRgnBase::DoDataExchange(pDX);
    if (m_pControls) m_pControls->DoDataExchange(pDX);
}
