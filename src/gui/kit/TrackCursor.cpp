/*
 * Turns numeric cursor ids into Qt cursors. CursorFromId maps the system ids to Qt's built-in
 * shapes and passes other ids to LoadProgramCursor, which looks for a picture in the program's
 * resources.
 */
#include "kit/TrackCursor.h"

#include <QFile>
#include <QPixmap>

// Names the same ids that CursorFromId maps itself; an id added to one switch belongs in the other
// too.
bool IsSystemCursorId(int id)
{
    switch (id) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_UPARROW: case IDC_SIZE:
    case IDC_ICON: case IDC_SIZENWSE: case IDC_SIZENESW: case IDC_SIZEWE: case IDC_SIZENS: case IDC_SIZEALL:
    case IDC_NO: case IDC_HAND: case IDC_APPSTARTING: case IDC_HELP:
        return true;
    default:
        return false;
    }
}

QCursor LoadProgramCursor(int id)
{
    const QString path = QStringLiteral(":/cursors/%1.png").arg(id);
    // The hot spot is the centre of the picture, Qt's default when none is given. An id without a
    // picture gets the arrow.
    if (QFile::exists(path)) return QCursor(QPixmap(path));
    return QCursor(Qt::ArrowCursor);
}

QCursor CursorFromId(int id)
{
    switch (id) {
    case IDC_ARROW: return Qt::ArrowCursor;
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZE: case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_ICON: return Qt::ArrowCursor;
    // Qt's forward diagonal runs from top left to bottom right, its backward one from top right to
    // bottom left.
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    case IDC_HELP: return Qt::WhatsThisCursor;
    default: return LoadProgramCursor(id);
    }
}
