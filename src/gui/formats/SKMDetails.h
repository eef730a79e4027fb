#pragma once
// CSKMDetails ("Details of SKM File"): the header of a ".dtb" board recording, all read-only: traces,
// sample interval, samples per trace and the first sixteen board gains ("1" to "8", "A" ... "H"), with
// "Do not show this again on loading files.". Cancel does not stop the open.
#include <array>

#include "formats/FileDetails.h"
#include "formats/SKMDoc.h"

class CSKMDetails : public CFileDetails {
    Q_OBJECT
public:
    explicit CSKMDetails(const cSKMDetails& details, QWidget* parent = nullptr);

    std::array<float, 16> m_BoardGains{};
    CEditEnter* GainEdit(int k) const { return m_pGains[std::size_t(k)]; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    std::array<CEditEnter*, 16> m_pGains{};
};
