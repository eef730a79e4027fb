#pragma once
// CDtxDetails ("Details of Skelmora Acquisition File"): the details of a ".dtx" board recording, with
// the board type, the converter's resolution and range, the recording time and the board gains of
// the recording's traces ("board gain" 1 to 8 and A to H; slots without a trace stay empty).
#include <array>

#include "formats/DtxDoc.h"
#include "formats/FileDetails.h"

class CDtxDetails : public CFileDetails {
    Q_OBJECT
public:
    explicit CDtxDetails(const cDtxDetails& details, QWidget* parent = nullptr);

    CEditEnter* GainEdit(int k) const { return m_pGains[std::size_t(k)]; }
    CEditEnter* ResolutionEdit() const { return m_pResolution; }
    CEditEnter* RangeMaxEdit() const { return m_pRangeMax; }
    CEditEnter* RangeMinEdit() const { return m_pRangeMin; }
    CEditEnter* CreatedEdit() const { return m_pCreated; }

protected:
    // The controls under another template, laid out by the derived dialog (the gain box: GainBox).
    CDtxDetails(const cDtxDetails& details, const QString& templ, QWidget* parent);
    QWidget* GainBox() const { return m_pGainBox; }
    bool OnInitDialog() override;

    QLabel* m_pBoardType = nullptr;

private:
    void MakeBoardControls();

    cDtxDetails m_Dtx;
    QWidget* m_pGainBox = nullptr;
    CEditEnter* m_pResolution = nullptr;
    CEditEnter* m_pRangeMax = nullptr;
    CEditEnter* m_pRangeMin = nullptr;
    CEditEnter* m_pCreated = nullptr;
    std::array<CEditEnter*, 16> m_pGains{};
};
