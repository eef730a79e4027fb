#pragma once
// The clipboard as the program uses it: Unicode text in and out, and blocks of bytes under the
// program's private formats (each a MIME type of its own, such as the event channels'
// "application/x-SKClipboardEventChans"). The system clipboard is shared with other programs and with
// the program's other windows: what one document copies, another pastes.
#include <QByteArray>
#include <QString>

// The clipboard's text (Unicode, or plain text converted) into text. False when it holds none: text
// then says why ("No data in text format available on clipboard", "Couldn't attach clipboard").
bool PasteTextFromClipboard(QString& text);
// Whether the clipboard offers text.
bool ClipboardHasText();

// Puts bytes on the clipboard under mimeType, replacing what it held. False without a clipboard.
bool SetClipboardBlock(const QString& mimeType, const QByteArray& bytes);
// Whether the clipboard holds a block of mimeType, and its bytes.
bool ClipboardHasBlock(const QString& mimeType);
bool GetClipboardBlock(const QString& mimeType, QByteArray& bytes);
