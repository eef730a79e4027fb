#pragma once
// CRefrDetails ("Details of Skelmora Refratory Protocol"): the details of a refractory-protocol
// recording, the board's (type, resolution, range, creation time, board gains) with the sweep
// duration, the number of sweeps and the number of sweeps in which a spike was detected.
#include "formats/DtxDetails.h"

class CRefrDetails : public CDtxDetails {
    Q_OBJECT
public:
    explicit CRefrDetails(const cRefrDetails& details, QWidget* parent = nullptr);

    CEditEnter* SweepDurEdit() const { return m_pSweepDur; }
    CEditEnter* SweepsEdit() const { return m_pSweeps; }
    CEditEnter* SpikesEdit() const { return m_pSpikes; }

protected:
    bool OnInitDialog() override;

private:
    cRefrDetails m_Refr;
    CEditEnter* m_pSweepDur = nullptr;
    CEditEnter* m_pSweeps = nullptr;
    CEditEnter* m_pSpikes = nullptr;
};
