/*
 * Keeps two rotation angles and changes them by mouse drag, by timer or by direct setting,
 * repainting after each change. Drawing code gets the angles as a matrix through ApplyRotation,
 * and code that projects points on the CPU gets them through GetView, so both see the same
 * orientation. The rotation mode decides whether the timer runs and whether a drag has any effect.
 * Filming a turn borrows the same angles and puts them back at the end.
 */
#include "graphs/gl/GLRotatable.h"

#include <QApplication>
#include <QMouseEvent>

#include <GL/gl.h>

#include "export/ConstructVideo.h"
#include "kit/MessageBox.h"

CGLRotatable::CGLRotatable(QWidget* parent) : COpenGLWnd(parent)
{
    m_Timer.setInterval(kGlRotationTimerMs);
    connect(&m_Timer, &QTimer::timeout, this, &CGLRotatable::OnRotationTick);
}

void CGLRotatable::SetRotationMode(int mode)
{
    m_nRotationMode = mode;
    // Only the two automatic modes need ticks; any other mode stops the timer, including one left
    // running by the mode before.
    if (mode == kRotateAutoY || mode == kRotateAutoX) m_Timer.start();
    else m_Timer.stop();
}

void CGLRotatable::SetAngles(float aboutX, float aboutY)
{
    m_fAboutX = aboutX;
    m_fAboutY = aboutY;
    Invalidate();
}

void CGLRotatable::OnRotationTick()
{
    GlRotationTick(m_nRotationMode, m_fStep, m_fAboutX, m_fAboutY);
    Invalidate();
}

SGl3DView CGLRotatable::GetView() const
{
    SGl3DView v = COpenGLWnd::GetView();
    v.aboutX = m_fAboutX;
    v.aboutY = m_fAboutY;
    return v;
}

void CGLRotatable::ApplyRotation()
{
    const CGlMatrix r = Gl3DRotation(m_fAboutX, m_fAboutY);
    // Multiplies onto the current matrix, so callers wrap it in glPushMatrix and glPopMatrix to
    // keep turns from piling up between paints.
    glMultMatrixd(r.data());
}

void CGLRotatable::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_nRotationMode == kRotateMouse) {
        m_LastPoint = e->position().toPoint();
        setCursor(Qt::SizeAllCursor);
        m_bDragging = true;
    }
    QWidget::mousePressEvent(e);
}

void CGLRotatable::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bDragging) {
        const QPoint p = e->position().toPoint();
        GlRotationDrag(m_fAboutX, m_fAboutY, CPoint(m_LastPoint.x(), m_LastPoint.y()), CPoint(p.x(), p.y()));
        // Each move turns the view by the distance since the last one: from x 100 to 110 and then
        // 115, the second step counts 5 pixels, not 15.
        m_LastPoint = p;
        Invalidate();
    }
    QWidget::mouseMoveEvent(e);
}

void CGLRotatable::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_LastPoint = QPoint();
        unsetCursor();
        m_bDragging = false;
    }
    QWidget::mouseReleaseEvent(e);
}

bool CGLRotatable::MakeRotationVideo(int framesPerSecond, int framesPerTurn, bool aboutX, const QString& path)
{
    if (framesPerTurn < 1 || framesPerSecond < 1) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool wasRunning = m_Timer.isActive();
    // A tick during the filming, for instance while a message box is open, would shift the angles
    // between frames.
    m_Timer.stop();
    const float step = GlVideoStepAngle(framesPerTurn);
    const int w = GlVideoFrameWidth(width()), h = height();
    bool ok = w > 0 && h > 0;
    CConstructVideo video;
    if (ok) {
        // Override cursors stack, so each restore is paired with a new set. The normal cursor
        // shows while Create may be asking for a file.
        QApplication::restoreOverrideCursor();
        ok = video.Create(w, h, framesPerSecond, 0, 11025, 8, path);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    const float startX = m_fAboutX, startY = m_fAboutY;
    for (int i = 0; ok && i < framesPerTurn; ++i) {
        float& a = aboutX ? m_fAboutX : m_fAboutY;
        // The angle moves before the grab, so the first frame is already one step on. fmod wraps
        // it: 359 plus a step of 2 becomes 1.
        a = std::fmod(a + step, 360.0f);
        const QImage frame = GrabImage();
        // Cuts the grabbed image to the size given to Create, as the frame width can differ from
        // the widget's.
        if (!video.WriteFrame(frame.copy(0, 0, w, h), i)) {
            QApplication::restoreOverrideCursor();
            AfxMessageBox(QStringLiteral("error writing video frame"), MB_OK);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ok = false;
        }
    }
    QString error;
    // Runs after a failed write too, so an opened file gets closed; a cancelled Create leaves
    // nothing open and skips it.
    if (video.IsOpen() && !video.Close(&error)) {
        ok = false;
        if (!error.isEmpty()) AfxMessageBox(error, MB_ICONEXCLAMATION);
    }
    // The view comes back to where the user saw it (also after a failure), and the rotation the
    // mode asks for runs again.
    m_fAboutX = startX;
    m_fAboutY = startY;
    if (wasRunning || m_nRotationMode == kRotateAutoY || m_nRotationMode == kRotateAutoX) SetRotationMode(m_nRotationMode);
    QApplication::restoreOverrideCursor();
    Invalidate();
    return ok;
}
