#pragma once
// CEventBaseDlg: the base of the dialogs that edit event channels in one step. It owns the
// operation's settings (a CEventBaseSettings) and shows the channel choice they offer: source and
// second source channels, a list of source channels, the destination channel, the parent trace, the
// label and description the destination receives and "Append params". It keeps those controls in
// step with each other and with its document, checks the choice before it closes, and gives the
// settings to the event-operation runner afterwards (the command that opened it does that).
//
// A derived dialog passes its settings to the constructor, lays out its own controls and calls
// AddChannelControls where the channel block goes; which controls appear is said by the settings'
// m_Has* flags. Control ids are those the settings files and notices use (source 1473, second source
// 1475, destination 1474, list 2854, parent trace 1444).
#include <map>
#include <memory>
#include <vector>

#include "kit/BatchBaseDlg.h"

class CEventBaseSettings;
class CEventChanEdit;
class CEventChanListEdit;
class CTraceEdit;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CEventBaseDlg : public CBatchBaseDlg {
    Q_OBJECT
public:
    enum EItem : int {
        kSourceItem = 1473, kDestItem = 1474, kSecondItem = 1475, kListItem = 2854, kTraceItem = 1444,
        kLabelItem = 2612, kDescriptionItem = 2613, kAppendItem = 2697,
    };

    CEventBaseDlg(std::unique_ptr<CEventBaseSettings> settings, QWidget* parent = nullptr);
    ~CEventBaseDlg() override;

    CEventBaseSettings& EventSettings() const { return *m_pSettings; }
    // Makes doc the dialog's document; a document other than the one it was made on gives the
    // channel choice a new start from doc (before the dialog shows).
    void UseDocument(CDataDoc* doc);

    // Refills the controls from the document: the parent trace of the source (or destination, or
    // second source), the event counts, label and description of the destination (or source).
    void InitFromDoc();
    // When the active document is not the dialog's: it becomes the dialog's and the controls are
    // refilled; true then.
    bool CheckChangeDoc();
    // The checks of OK (message 863 or 901); false keeps the dialog open.
    bool ValidateChans();
    // True, after the channel's message, when the destination is locked.
    bool IsDestChanLocked() const;
    // Set the source or destination channel edit, with or without its change message (which
    // refills the controls that follow the channel).
    void SetSourceChan(int chan, bool notify);
    void SetDestChan(int chan, bool notify);

    CEventChanEdit* m_pSourceEdit = nullptr;
    CEventChanEdit* m_pSecondEdit = nullptr;
    CEventChanEdit* m_pDestEdit = nullptr;
    CEventChanListEdit* m_pListEdit = nullptr;
    CTraceEdit* m_pTraceEdit = nullptr;
    QLineEdit* m_pLabelEdit = nullptr;
    QPlainTextEdit* m_pDescriptionEdit = nullptr;
    QCheckBox* m_pAppendCheck = nullptr;
    QLabel* m_pSourceLabel = nullptr;
    QLabel* m_pSecondLabel = nullptr;
    QLabel* m_pListLabel = nullptr;

protected:
    // The channel block (the controls the settings offer) in a grid; with texts for the rows.
    QGridLayout* AddChannelControls(const QString& sourceText = QStringLiteral("Source chan"),
                                    const QString& secondText = QStringLiteral("Source 2"),
                                    const QString& destText = QStringLiteral("Dest chan"));
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // OK: stays open when the channel checks fail or the destination is locked.
    void accept() override;
    // Shows or hides the row of a channel-block item (its edit, texts and count).
    void ShowItemRow(int item, bool show);
    // Enables a derived dialog's own controls; after every refill and channel change.
    virtual void EnableControls() {}
    virtual void OnEventChanChanged(int id, int chan);
    void OnEventChanListChanged(int id);
    // The label and description of event channel chan of the document into the settings; then into
    // their edits.
    void TakeTextsFrom(int chan);
    void ShowTexts();

private:
    void ShowCounts();

    std::unique_ptr<CEventBaseSettings> m_pSettings;
    QLineEdit* m_pSourceCount = nullptr;
    QLineEdit* m_pSecondCount = nullptr;
    QLineEdit* m_pDestCount = nullptr;
    QLabel* m_pTraceName = nullptr;
    std::map<int, std::vector<QWidget*>> m_Rows;
};
