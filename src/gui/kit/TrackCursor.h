#pragma once
// Cursors named by resource id, as the drag trackers take them: the system's ids map to Qt's
// standard shapes, any other id is one of the program's own cursors.
#include <QCursor>

enum : int {
    IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
    IDC_SIZE = 32640, IDC_ICON = 32641, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645, IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649, IDC_APPSTARTING = 32650,
    IDC_HELP = 32651,
};

bool IsSystemCursorId(int id);
// A program cursor from the resources (":/cursors/<id>.png", hot spot in the middle); the arrow when
// there is none.
QCursor LoadProgramCursor(int id);
// The cursor for an id of either kind.
QCursor CursorFromId(int id);
