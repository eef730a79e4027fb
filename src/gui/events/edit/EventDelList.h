/*
 * Declares a batch dialog that owns its settings object and hands out a reference to it through
 * Settings().
 */
#pragma once
// CEventDelList ("Delete Event List"): a list of event channels to empty.
#include <memory>

#include "kit/BatchBaseDlg.h"

class CEventChanListEdit;
class CEventDelListSettings;

class CEventDelList : public CBatchBaseDlg {
    Q_OBJECT
public:
    explicit CEventDelList(QWidget* parent = nullptr);
    // Defined in the .cpp file, where CEventDelListSettings is complete, as the unique_ptr needs
    // for deletion.
    ~CEventDelList() override;
    CEventDelListSettings& Settings() const { return *m_pSettings; }

    CEventChanListEdit* m_pListEdit = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEventDelList(std::unique_ptr<CEventDelListSettings> settings, QWidget* parent);
    std::unique_ptr<CEventDelListSettings> m_pSettings;
};
