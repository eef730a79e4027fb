#pragma once
// CInfo ("ECR File Information"): the details of an ECR recording, with its acquisition buffer size
// and the mode it was recorded in ("Scope", "mode = Triggered", "mode = Continuous").
#include "formats/ECRDoc.h"
#include "formats/FileDetails.h"

class CInfo : public CFileDetails {
    Q_OBJECT
public:
    explicit CInfo(const cECRInfo& details, QWidget* parent = nullptr);

    int m_BufferSize = 0;
    CEditEnter* BufferEdit() const { return m_pBuffer; }
    QLabel* ModeText() const { return m_pMode; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pBuffer = nullptr;
    QLabel* m_pMode = nullptr;
};
