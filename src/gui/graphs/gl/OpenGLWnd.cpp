#include "graphs/gl/OpenGLWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <GL/gl.h>

#include <QBuffer>

#include "export/PictureExport.h"
#include "graphs/Gl3DScatter.h"
#include "graphs/GraphExportFiles.h"
#include "kit/MessageBox.h"

// The client area where OpenGL draws; the window handles the mouse (the canvas lets it through).
class CGlCanvas : public QOpenGLWidget {
public:
    explicit CGlCanvas(COpenGLWnd* owner) : QOpenGLWidget(owner), m_Owner(*owner)
    {
        QSurfaceFormat fmt = format();
        fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
        fmt.setVersion(2, 1);
        fmt.setDepthBufferSize(24);
        setFormat(fmt);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void initializeGL() override { m_Owner.GlInitialize(); }
    void resizeGL(int w, int h) override { m_Owner.GlResize(w, h); }
    void paintGL() override { m_Owner.GlPaint(); }

private:
    COpenGLWnd& m_Owner;
};

bool COpenGLWnd::IsOpenGLAvailable()
{
    static const bool available = [] {
        QOpenGLContext probe;
        return probe.create();
    }();
    return available;
}

// When the canvas is made. A texture-drawn widget such as the canvas marks its ancestors up to its
// top-level window as composed from textures, and Qt hands that mark on to the new parent of a
// window reparented later: the main window, of which the program makes its modeless windows
// children as it shows them. Marked, the main window no longer draws what an expose uncovers (a
// closed window or menu stays in its image). So in a top-level window that has no parent yet the
// canvas waits until the window is given one, or until this graph is polished for its first show
// (a window that stays without a parent). It is never made later than that: once the top-level
// window has a platform window, a texture-drawn child makes Qt make that platform window again, and
// a modal dialog would lose its modality.
COpenGLWnd::COpenGLWnd(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(50, 50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* top = window();
    if (top->parentWidget() || top->testAttribute(Qt::WA_WState_Created)) {
        EnsureCanvas();
    } else {
        m_pParentless = top;
        top->installEventFilter(this);
    }
}

bool COpenGLWnd::EnsureCanvas()
{
    if (m_pParentless) {
        m_pParentless->removeEventFilter(this);
        m_pParentless = nullptr;
    }
    if (!m_pCanvas && IsOpenGLAvailable()) {
        m_pCanvas = new CGlCanvas(this);
        layout()->addWidget(m_pCanvas);
    }
    return m_pCanvas != nullptr;
}

bool COpenGLWnd::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_pParentless && e->type() == QEvent::ParentChange) EnsureCanvas();
    return QWidget::eventFilter(watched, e);
}

bool COpenGLWnd::event(QEvent* e)
{
    if (e->type() == QEvent::Polish) EnsureCanvas();
    return QWidget::event(e);
}

void COpenGLWnd::Invalidate()
{
    if (m_pCanvas) m_pCanvas->update();
    else QWidget::update();
}

void COpenGLWnd::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    if (m_pCanvas || IsOpenGLAvailable()) return;
    QPainter dc(this);
    dc.fillRect(rect(), QColor(GetRValue(m_BackgroundColour), GetGValue(m_BackgroundColour), GetBValue(m_BackgroundColour)));
    dc.setPen(GlLassoColour(m_BackgroundColour) == 0 ? Qt::black : Qt::white);
    dc.drawText(rect(), Qt::AlignCenter, tr("OpenGL is not available here: the 3-D graph cannot be drawn."));
}

COpenGLWnd::~COpenGLWnd() = default;

void COpenGLWnd::SetProjection(bool perspective)
{
    m_bPerspective = perspective;
    Invalidate();
}

void COpenGLWnd::SetBackgroundColour(COLORREF colour)
{
    m_BackgroundColour = colour;
    Invalidate();
}

bool COpenGLWnd::HasContext() const
{
    return m_pCanvas && m_pCanvas->context() != nullptr && m_pCanvas->context()->isValid();
}

SGl3DView COpenGLWnd::GetView() const
{
    SGl3DView v;
    v.perspective = m_bPerspective;
    v.width = width() > 0 ? width() : 1;
    v.height = height() > 0 ? height() : 1;
    return v;
}

void COpenGLWnd::OnCreateGL()
{
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
}

void COpenGLWnd::OnSizeGL(int cx, int cy)
{
    glViewport(0, 0, cx, cy);
    LoadProjection();
}

void COpenGLWnd::LoadProjection()
{
    const CGlMatrix p = Gl3DProjection(m_bPerspective, m_dAspect);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(p.data());
    glMatrixMode(GL_MODELVIEW);
}

void COpenGLWnd::OnDrawText(QPainter&) {}

void COpenGLWnd::PrintString(QPainter& dc, const QString& text, double x, double y, double z)
{
    const SGlProjected p = CGl3DProjector(GetView()).Project(x, y, z);
    if (p.clipped) return;
    // The text starts at the point with its baseline there, as a raster position places it.
    dc.drawText(QPointF(p.x, p.y), text);
}

void COpenGLWnd::GlInitialize()
{
    OnCreateGL();
}

void COpenGLWnd::GlResize(int w, int h)
{
    if (w < 1 || h < 1) return;
    m_nWidth = w;
    m_nHeight = h;
    m_dAspect = double(w) / double(h);
    OnSizeGL(w, h);
}

void COpenGLWnd::GlPaint()
{
    QPainter dc(m_pCanvas);
    dc.beginNativePainting();
    // The painter may have changed the viewport and matrices since the last size.
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, int(width() * ratio), int(height() * ratio));
    LoadProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(float(GetRValue(m_BackgroundColour)) / 255.f, float(GetGValue(m_BackgroundColour)) / 255.f,
                 float(GetBValue(m_BackgroundColour)) / 255.f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    OnDrawGL();
    const bool failed = CheckGLError(QString(), true);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    dc.endNativePainting();
    dc.setRenderHint(QPainter::Antialiasing, true);
    OnDrawText(dc);
    dc.end();
    if (failed && !m_bReportingError) {
        // Shown after the frame, outside the paint.
        m_bReportingError = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                OnGLError();
                m_bReportingError = false;
            },
            Qt::QueuedConnection);
    }
}

bool COpenGLWnd::CheckGLError(const QString& where, bool silent)
{
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return false;
    QString name;
    switch (e) {
    case GL_INVALID_ENUM: name = QStringLiteral("INVALID ENUM"); break;
    case GL_INVALID_VALUE: name = QStringLiteral("INVALID VALUE"); break;
    case GL_INVALID_OPERATION: name = QStringLiteral("INVALID OPERATION"); break;
    case GL_STACK_OVERFLOW: name = QStringLiteral("STACK OVERFLOW"); break;
    case GL_STACK_UNDERFLOW: name = QStringLiteral("STACK UNDERFLOW"); break;
    case GL_OUT_OF_MEMORY: name = QStringLiteral("OUT OF MEMORY.\nSuggest reduce number of blocks in graph"); break;
    default: name = QStringLiteral("UNRECOGNIZED OPENGL ERROR"); break;
    }
    if (!silent)
        AfxMessageBox(QStringLiteral("An OpenGL routine has failed. %1 Error = %2.").arg(where, name), MB_ICONEXCLAMATION);
    return true;
}

QImage COpenGLWnd::GrabImage()
{
    if (!EnsureCanvas()) {
        QImage blank(size(), QImage::Format_RGB32);
        blank.fill(QColor(GetRValue(m_BackgroundColour), GetGValue(m_BackgroundColour), GetBValue(m_BackgroundColour)));
        return blank;
    }
    return m_pCanvas->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

void COpenGLWnd::CopyImageToClipboard()
{
    const QImage img = GrabImage();
    const int w = GlVideoFrameWidth(img.width());
    if (w < 1) return;
    QApplication::clipboard()->setImage(img.copy(0, 0, w, img.height()));
}

bool COpenGLWnd::SaveImageAsPng(const QString& path)
{
    const QImage img = GrabImage();
    if (path.isEmpty()) return SaveWindowPng(img);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "PNG")) return false;
    try {
        WriteFileBytes(path, bytes);
    } catch (const std::exception& e) {
        AfxMessageBox(QString::fromStdString(e.what()), MB_ICONSTOP);
        return false;
    }
    return true;
}
