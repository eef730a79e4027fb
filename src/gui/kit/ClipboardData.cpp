/*
 * Wraps the Qt clipboard so that a missing clipboard or missing data gives false. Every call asks
 * the clipboard afresh, and its contents may change between two calls; this is why the functions
 * that fetch data check the format themselves instead of relying on an earlier Has call.
 */
#include "kit/ClipboardData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
// The clipboard owns the returned object and may replace it when its contents change, so use it at
// once and do not store it.
const QMimeData* ClipboardMime()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}
} // namespace

bool PasteTextFromClipboard(QString& text)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        text = QStringLiteral("Couldn't attach clipboard");
        return false;
    }
    // Asks the clipboard directly because ClipboardMime returns null for both causes, which need
    // different messages here.
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText()) {
        text = QStringLiteral("No data in text format available on clipboard");
        return false;
    }
    text = data->text();
    return true;
}

bool ClipboardHasText()
{
    const QMimeData* data = ClipboardMime();
    return data && data->hasText();
}

bool SetClipboardBlock(const QString& mimeType, const QByteArray& bytes)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    auto* data = new QMimeData;
    // This is the one format offered, so ClipboardHasText is false afterwards unless mimeType is
    // itself a text type.
    data->setData(mimeType, bytes);
    clipboard->setMimeData(data);   // the clipboard owns it from now on
    return true;
}

bool ClipboardHasBlock(const QString& mimeType)
{
    const QMimeData* data = ClipboardMime();
    return data && data->hasFormat(mimeType);
}

bool GetClipboardBlock(const QString& mimeType, QByteArray& bytes)
{
    const QMimeData* data = ClipboardMime();
    // On false, bytes keeps whatever the caller had in it.
    if (!data || !data->hasFormat(mimeType)) return false;
    bytes = data->data(mimeType);
    return true;
}
