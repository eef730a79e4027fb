/*
 * Keeps one record per widget in a shared map. BeginDrawnRecord resets it for a new paint, drawing
 * code fills it through the returned reference, and DrawnRecord looks it up without creating one.
 */
#include "kit/DrawnRecord.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QObject>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <unordered_map>

#include "kit/BatchBaseDlg.h"

namespace {

std::unordered_map<const QWidget*, SDrawnRecord>& Records()
{
    static std::unordered_map<const QWidget*, SDrawnRecord> records;
    return records;
}

// The document of the window the widget sits in, when that window keeps one.
const CDataDoc* SourceOf(const QWidget* w)
{
    // The search starts at the widget itself and stops at the nearest such dialog, even if its
    // document is null.
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* dlg = qobject_cast<const CBatchBaseDlg*>(p)) return dlg->GetDoc();
    return nullptr;
}

}   // namespace

const SDrawnRecord* DrawnRecord(const QWidget* w)
{
    const auto it = Records().find(w);
    return it == Records().end() ? nullptr : &it->second;
}

SDrawnRecord& BeginDrawnRecord(const QWidget* w)
{
    auto [it, added] = Records().try_emplace(w);
    // Connected only on insertion, so once per widget. Without the erase, a later widget at the
    // same address would inherit the old record.
    if (added) QObject::connect(w, &QObject::destroyed, [w] { Records().erase(w); });
    // The count survives the reset: a third paint leaves paints at 3 and the lists empty.
    const long paints = it->second.paints;
    it->second = SDrawnRecord();
    it->second.paints = paints + 1;
    it->second.source = SourceOf(w);
    return it->second;
}

SDrawnRecord& CurrentDrawnRecord(const QWidget* w)
{
    const auto it = Records().find(w);
    return it == Records().end() ? BeginDrawnRecord(w) : it->second;
}

bool DrawnTextFits(const QFontMetrics& fm, const QString& text, int width)
{
    return fm.horizontalAdvance(text) <= width;
}

SDrawnAxis::SLabel EditLabel(const QWidget* edit)
{
    auto* e = qobject_cast<const QLineEdit*>(edit);
    if (!e) return {};
    // The room a line edit gives its text: its contents as the style lays them out, less the edit's
    // own margins.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    // The 4 is two pixels of text margin on each side: contents 60 wide without other margins
    // leave room for 56.
    const int room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - 4 -
                     e->textMargins().left() - e->textMargins().right();
    // A hidden edit counts as whole, since no cut-off text is on show.
    return {e->text(), !e->isVisible() || DrawnTextFits(e->fontMetrics(), e->text(), room), edit};
}
