#pragma once
// Tab stops of the text windows, kept in dialog units (a quarter of the average character width)
// like the rest of the layout; "<>" widens them by 16, "><" narrows them to no less than 16.
class QPlainTextEdit;

namespace TabStops {
inline int Wider(int width) { return width + 16; }
inline int Narrower(int width) { return width - 16 > 16 ? width - 16 : 16; }
// Applies width (dialog units) to edit.
void Apply(QPlainTextEdit* edit, int width);
} // namespace TabStops
