#pragma once
// COpenGLWnd: the base of the OpenGL 3-D graphs: a window whose client area is a QOpenGLWidget with
// a compatibility-profile context of its own (made once the window it lies in has its parent: see the
// constructor; where the platform gives no OpenGL, for instance offscreen, the window only fills its
// background and says so). It keeps the projection (perspective or orthographic, the model four units
// in front of the eye: graphs/Gl3DGeometry.h, the same matrices the hit tests use), the background
// colour, and the image outputs (clipboard and PNG file, taken from the rendered frame through
// grabFramebuffer, so they hold the client area only). A subclass draws its scene in OnDrawGL
// with the context current and the buffers cleared, and its text in OnDrawText with a QPainter at
// projected positions.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "graphs/Gl3DGeometry.h"
#include "platform/GdiTypes.h"

class QPainter;
class CGlCanvas;

class COpenGLWnd : public QWidget {
    Q_OBJECT
public:
    explicit COpenGLWnd(QWidget* parent = nullptr);
    ~COpenGLWnd() override;

    // Stores the projection mode; the next paint uses it.
    virtual void SetProjection(bool perspective);
    bool GetProjection() const { return m_bPerspective; }
    void SetBackgroundColour(COLORREF colour);
    COLORREF GetBackgroundColour() const { return m_BackgroundColour; }

    // The rendered frame (client area only), and as an image of a width rounded down to a multiple
    // of 4 on the clipboard.
    QImage GrabImage();
    void CopyImageToClipboard();
    // Asks for a ".png" file ("Save graph image", default name "image") unless path is given.
    bool SaveImageAsPng(const QString& path = {});

    // True when OpenGL reports an error; shown unless silent.
    bool CheckGLError(const QString& where, bool silent);
    // Whether a context was made (false offscreen, where there is no OpenGL; the context is made
    // when the window is first drawn or grabbed).
    bool HasContext() const;
    // Whether the platform can make OpenGL contexts at all (checked once).
    static bool IsOpenGLAvailable();
    // Repaints the scene.
    void Invalidate();

    // The view that maps model space to the client area now.
    virtual SGl3DView GetView() const;

protected:
    // OpenGL set-up once the context exists (depth test, clear colour); subclasses call the base.
    virtual void OnCreateGL();
    virtual void OnSizeGL(int cx, int cy);
    virtual void OnDrawGL() = 0;
    // Text and overlays over the frame, in client coordinates.
    virtual void OnDrawText(QPainter& dc);
    virtual void OnGLError() {}

    // Loads the projection matrix of the current mode and size.
    void LoadProjection();
    // A string at a model point (under the current view's model-view matrix).
    void PrintString(QPainter& dc, const QString& text, double x, double y, double z);

    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    double m_dAspect = 1.0;
    int m_nWidth = 1, m_nHeight = 1;

private:
    friend class CGlCanvas;
    void GlInitialize();
    void GlResize(int w, int h);
    void GlPaint();
    // Makes the OpenGL canvas where the platform has OpenGL; false where it has none.
    bool EnsureCanvas();

    CGlCanvas* m_pCanvas = nullptr;
    QPointer<QWidget> m_pParentless;   // the top-level window without a parent the canvas waits on
    COLORREF m_BackgroundColour = 0;
    bool m_bPerspective = false;
    bool m_bReportingError = false;
};
