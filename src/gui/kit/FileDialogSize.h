#pragma once
// SizeFileDialog: a file dialog of the program opens wide enough for its list's columns (name,
// size, type, date) and the places beside them, and tall enough for a screenful of names; its type
// list shows the filters' names without their patterns.
class QFileDialog;

void SizeFileDialog(QFileDialog& dlg);
