#pragma once
// CPreviewHost: a dialog that can open the single-trace transform preview beside itself. The preview
// asks its host for the transformed sweep (UpdatePreview) whenever the raw sweep changes; the host
// says while it computes (IsPreviewBusy) so that block routines leave out what belongs to a full run.
#include <QPointer>

#include "transforms/TransformPreview.h"   // QPointer's inline members need the whole class

class CPreviewHost {
public:
    virtual ~CPreviewHost() = default;
    // Recomputes the transformed sweep of the open preview; nothing at this level.
    virtual void UpdatePreview() {}
    virtual bool IsPreviewBusy() const { return false; }

    // Out of line: the preview's class is complete only there (TransformPreview.cpp).
    CTransformPreview* GetPreview() const;
    void SetPreview(CTransformPreview* preview);

protected:
    QPointer<CTransformPreview> m_pPreview;   // empties itself when the preview is destroyed
};
