#include "view/ViewAddIn.h"

void CViewAddIn::Serialize(CArchive& ar)
{
    (void)ar;
}

void CViewAddIn::BeginCapture(IAddInView& view)
{
    view.BeginCapture(m_Area);
}

void CViewAddIn::EndCapture(IAddInView& view)
{
    m_State = 0;
    view.EndCapture();
}
