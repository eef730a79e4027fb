#pragma once
// Texts of dialog items that show a value: labels, edits, buttons. Null items are skipped, so a
// dialog that lacks an item simply lacks that display.
#include <QString>

class QWidget;

void SafeSetDlgItemText(QWidget* item, const QString& text);
void SafeSetDlgItemInt(QWidget* item, int value);
QString GetDlgItemText(const QWidget* item);
