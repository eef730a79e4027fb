#pragma once
// CGLRotatable: the OpenGL window turned by two angles (about x, then about y) that every 3-D graph
// applies before drawing: rotation by dragging with the mouse (mode 1), continuous rotation by a
// 20 ms timer about y (mode 2) or x (mode 3), preset views, and a film of one full turn written as
// an AVI file.
#include <QPoint>
#include <QTimer>

#include "graphs/gl/OpenGLWnd.h"

class CGLRotatable : public COpenGLWnd {
    Q_OBJECT
public:
    explicit CGLRotatable(QWidget* parent = nullptr);

    void SetRotationMode(int mode);
    int GetRotationMode() const { return m_nRotationMode; }
    bool IsRotationTimerActive() const { return m_Timer.isActive(); }
    void SetAngles(float aboutX, float aboutY);
    float GetAngleX() const { return m_fAboutX; }
    float GetAngleY() const { return m_fAboutY; }
    void SetRotationStep(float degrees) { m_fStep = degrees; }
    float GetRotationStep() const { return m_fStep; }
    // One timer tick (the timer calls it).
    void OnRotationTick();

    // Writes one full turn (framesPerTurn frames at framesPerSecond, about x or about y) as an AVI
    // file, asking for it unless path is given. The view ends where it started, and a running
    // rotation goes on afterwards. False when cancelled or not written.
    bool MakeRotationVideo(int framesPerSecond, int framesPerTurn, bool aboutX, const QString& path = {});

    SGl3DView GetView() const override;

protected:
    // Applies the rotation to the model-view matrix.
    void ApplyRotation();

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    float m_fAboutX = 0.f, m_fAboutY = 0.f;

private:
    float m_fStep = kGlDefaultRotationStep;
    int m_nRotationMode = kRotateNone;
    bool m_bDragging = false;
    QPoint m_LastPoint;
    QTimer m_Timer;
};
