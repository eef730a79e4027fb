#pragma once
// Geometry of the OpenGL 3-D graphs, done on the CPU so that hit tests and text placement agree
// with what OpenGL draws: the projection (perspective or orthographic, model four units in front
// of the eye) and the rotation as 4 x 4 matrices in OpenGL's column-major order, the projection of
// a model point into client coordinates, rotation by drag and by timer, and the rotation film's
// step and frame width.
//
// Client coordinates: x to the right, y down, (0, 0) the top-left corner of the client area; a
// point drawn at OpenGL window position (wx, wy) lies at client (wx, height - wy).
#include <array>

#include "platform/Geometry.h"

using CGlMatrix = std::array<double, 16>;   // column-major, as glLoadMatrixd takes it

// The field of view, clipping planes and eye distance of every 3-D graph.
constexpr double kGl3DFieldOfView = 25.0;   // degrees, perspective
constexpr double kGl3DEyeDistance = 4.0;

CGlMatrix GlIdentity();
CGlMatrix GlMultiply(const CGlMatrix& a, const CGlMatrix& b);   // a x b
// glRotate's matrix for an angle in degrees about the axis (x, y, z) (made unit length).
CGlMatrix GlRotation(double degrees, double x, double y, double z);
CGlMatrix GlTranslation(double x, double y, double z);

// The projection matrix: perspective (field of view 25 degrees, aspect = width / height, near 1,
// far 15) or orthographic (-1..1 on x and y whatever the aspect, near 2, far 10), each followed by
// a translation of -4 along z.
CGlMatrix Gl3DProjection(bool perspective, double aspect);
// The model-view matrix of the rotation: about x first in the product, so the model turns about
// its own y axis, then the result about x.
CGlMatrix Gl3DRotation(float aboutX, float aboutY);

// A view of a 3-D graph: what maps model space to the client area.
struct SGl3DView {
    bool perspective = false;
    float aboutX = 0.f, aboutY = 0.f;
    int width = 1, height = 1;
};

struct SGlProjected {
    double x = 0, y = 0;   // client coordinates (continuous)
    double depth = 0;      // window depth 0 (near) .. 1 (far)
    bool clipped = true;   // outside the view volume: OpenGL does not draw it
};

// Projects model points for one view (the matrices are built once).
class CGl3DProjector {
public:
    explicit CGl3DProjector(const SGl3DView& view);
    SGlProjected Project(double x, double y, double z) const;
    // The client pixel a projected point lies in.
    static CPoint Pixel(const SGlProjected& p);
    const CGlMatrix& Projection() const { return m_Projection; }
    const CGlMatrix& ModelView() const { return m_ModelView; }

private:
    CGlMatrix m_Projection, m_ModelView, m_Combined;
    int m_Width, m_Height;
};

// Rotation modes of the rotatable graphs.
enum EGlRotationMode { kRotateNone = 0, kRotateMouse = 1, kRotateAutoY = 2, kRotateAutoX = 3 };
constexpr int kGlRotationTimerMs = 20;
constexpr float kGlDefaultRotationStep = -1.0f;

// A mouse drag from last to now: one third of a degree per pixel; dragging right raises the angle
// about y, dragging down the angle about x. Not wrapped.
void GlRotationDrag(float& aboutX, float& aboutY, CPoint last, CPoint now);
// One timer tick: mode 2 turns about y, any other mode about x, by step, wrapped by the floating
// remainder of 360.
void GlRotationTick(int mode, float step, float& aboutX, float& aboutY);
// The film of one turn: the angle added before each frame, and the frame width (the client width
// rounded down to a multiple of 4).
float GlVideoStepAngle(int framesPerTurn);
int GlVideoFrameWidth(int clientWidth);
