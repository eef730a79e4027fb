#pragma once
// The OK and Cancel buttons of the reader dialogs, right-aligned in one row: OK is the default
// button and accepts the dialog, Cancel rejects it.
class QDialog;
class QHBoxLayout;
class QPushButton;

struct SOkCancel {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;   // to be added to the dialog's layout
};

SOkCancel MakeOkCancel(QDialog* dlg);
