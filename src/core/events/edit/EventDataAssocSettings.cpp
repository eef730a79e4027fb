/*
 * Writes the destination description, the destination label and the parent trace held in the
 * settings onto the source channel itself, then notifies the document once, after all three are
 * set.
 */
#include "events/edit/EventDataAssocSettings.h"

#include "doc/DataDoc.h"

CEventDataAssocSettings::CEventDataAssocSettings()
{
    m_HasDest = false;
    m_HasParentTrace = true;
    m_NeedParentTrace = false;
}

bool AssociateEventChan(CDataDoc& doc, const CEventDataAssocSettings& s)
{
    const int chan = s.GetSourceChan();
    doc.SetEventChanDescription(chan, s.GetDestDescription());
    doc.SetEventChanName(chan, s.GetDestLabel());
    doc.SetEventChanParent(chan, s.GetParentTrace());
    doc.OnEventChansChanged();
    return true;
}
