#pragma once
// What the text windows (progress log, results, history) share: tab stops kept in dialog units (a
// quarter of the average character width), "<>" widening them by 16 and "><" narrowing them to no
// less than 16, and copying an edit's text to the clipboard.
#include <functional>

class QBoxLayout;
class QString;
class QPlainTextEdit;
class QWidget;

namespace TabStops {
inline int Wider(int width) { return width + 16; }
inline int Narrower(int width) { return width - 16 > 16 ? width - 16 : 16; }
// Applies width (dialog units) to edit.
void Apply(QPlainTextEdit* edit, int width);
// The tab stop (dialog units) at which every cell of text that a tab follows, shown in edit's font,
// ends two characters short of the next stop, so that the columns line up whatever their headings.
int Fitting(const QPlainTextEdit* edit, const QString& text);
// Adds the "Tabs" label with the "<>" and "><" buttons to row.
void AddControls(QBoxLayout* row, QWidget* owner, std::function<void()> wider, std::function<void()> narrower);
} // namespace TabStops

// Copies the edit's selection, or all its text when nothing is selected, to the clipboard, then
// cancels the selection.
void CopyEditTextToClipboard(QPlainTextEdit* edit);
// Shows text ("\r\n" line ends taken as line breaks) with the caret at its end.
void SetEditTextAtEnd(QPlainTextEdit* edit, const QString& text);
