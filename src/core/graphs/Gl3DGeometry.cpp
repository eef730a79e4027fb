/*
 * Computes where a 3D point lands in a window, with 4 x 4 matrices stored column by column as
 * OpenGL does. A CGl3DProjector combines projection and rotation once when built, and Project
 * applies the product to each point. The eye distance is part of the projection, so the model-view
 * matrix holds only the rotation. Drag and tick change the caller's angles; a projector already
 * built does not follow them.
 */
#include "graphs/Gl3DGeometry.h"

#include <cmath>

namespace {
constexpr double kGlPi = 3.14159265358979323846;
}

CGlMatrix GlIdentity()
{
    CGlMatrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// Row r of column c is at c * 4 + r. The product applies b to a point first and then a, so the
// order of the arguments matters.
CGlMatrix GlMultiply(const CGlMatrix& a, const CGlMatrix& b)
{
    CGlMatrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[std::size_t(k * 4 + r)] * b[std::size_t(c * 4 + k)];
            m[std::size_t(c * 4 + r)] = s;
        }
    return m;
}

CGlMatrix GlRotation(double degrees, double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction and would divide by zero below, so it gives no rotation.
    if (len == 0) return GlIdentity();
    x /= len;
    y /= len;
    z /= len;
    const double a = degrees * kGlPi / 180.0, c = std::cos(a), s = std::sin(a), t = 1 - c;
    CGlMatrix m = GlIdentity();
    // Rotation about a unit axis, anticlockwise when the axis points at the viewer: 90 degrees
    // about z takes (1, 0, 0) to (0, 1, 0).
    m[0] = x * x * t + c;
    m[1] = y * x * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    return m;
}

CGlMatrix GlTranslation(double x, double y, double z)
{
    CGlMatrix m = GlIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

CGlMatrix Gl3DProjection(bool perspective, double aspect)
{
    CGlMatrix p{};
    if (perspective) {
        const double nearZ = 1.0, farZ = 15.0;
        const double f = 1.0 / std::tan(kGl3DFieldOfView / 2 * kGlPi / 180.0);
        // Dividing by the aspect keeps shapes from stretching in a wide window.
        p[0] = f / (aspect > 0 ? aspect : 1.0);
        p[5] = f;
        p[10] = (farZ + nearZ) / (nearZ - farZ);
        // This makes w equal to -z, the distance in front of the eye, by which Project divides so
        // that far things look smaller.
        p[11] = -1.0;
        p[14] = 2 * farZ * nearZ / (nearZ - farZ);
    } else {
        const double nearZ = 2.0, farZ = 10.0;
        // In the parallel view x and y from -1 to 1 fill the window whatever its aspect, and w
        // stays 1.
        p[0] = 1.0;
        p[5] = 1.0;
        p[10] = -2.0 / (farZ - nearZ);
        p[14] = -(farZ + nearZ) / (farZ - nearZ);
        p[15] = 1.0;
    }
    // The shift acts before the projection and moves the scene away from the eye, along negative
    // z.
    return GlMultiply(p, GlTranslation(0, 0, -kGl3DEyeDistance));
}

CGlMatrix Gl3DRotation(float aboutX, float aboutY)
{
    // The turn about y is applied first, so aboutX tilts the turned scene about the screen's
    // horizontal axis.
    return GlMultiply(GlRotation(aboutX, 1, 0, 0), GlRotation(aboutY, 0, 1, 0));
}

// m_Combined is computed from the two matrices before it, so they must be declared ahead of it in
// the class: members are initialised in declaration order.
CGl3DProjector::CGl3DProjector(const SGl3DView& view)
    : m_Projection(Gl3DProjection(view.perspective, double(view.width) / double(view.height > 0 ? view.height : 1))),
      m_ModelView(Gl3DRotation(view.aboutX, view.aboutY)), m_Combined(GlMultiply(m_Projection, m_ModelView)),
      m_Width(view.width), m_Height(view.height)
{
}

SGlProjected CGl3DProjector::Project(double x, double y, double z) const
{
    const CGlMatrix& m = m_Combined;
    const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const double cz = m[2] * x + m[6] * y + m[10] * z + m[14];
    const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    SGlProjected p;
    // Points at or behind the eye, and NaN, are returned with p as constructed; dividing by such a
    // w would mirror them or fail.
    if (!(cw > 0)) return p;
    // A point outside the view volume is marked but still gets a position.
    p.clipped = std::fabs(cx) > cw || std::fabs(cy) > cw || std::fabs(cz) > cw;
    const double wx = (cx / cw + 1) / 2 * m_Width;
    const double wy = (cy / cw + 1) / 2 * m_Height;
    p.x = wx;
    // OpenGL's window y grows upward and client y downward, hence the flip.
    p.y = m_Height - wy;
    p.depth = (cz / cw + 1) / 2;
    return p;
}

CPoint CGl3DProjector::Pixel(const SGlProjected& p)
{
    // Truncation would pull -0.5 to pixel 0, inside the window; floor gives -1.
    return CPoint(int(std::floor(p.x)), int(std::floor(p.y)));
}

void GlRotationDrag(float& aboutX, float& aboutY, CPoint last, CPoint now)
{
    // Three pixels make one degree: dragging 30 pixels right adds 10 to aboutY.
    aboutY -= float(last.x - now.x) / 3.0f;
    aboutX -= float(last.y - now.y) / 3.0f;
}

void GlRotationTick(int mode, float step, float& aboutX, float& aboutY)
{
    // Every mode other than kRotateAutoY turns aboutX.
    float& a = mode == kRotateAutoY ? aboutY : aboutX;
    // fmod keeps the sign, so 350 + 20 gives 10 and -350 - 20 gives -10.
    a = std::fmod(a + step, 360.0f);
}

float GlVideoStepAngle(int framesPerTurn)
{
    // 120 frames give -3 degrees per frame; a count of 0 or less gives no turn.
    return framesPerTurn > 0 ? -360.0f / float(framesPerTurn) : 0.0f;
}

int GlVideoFrameWidth(int clientWidth)
{
    // Rounds down to a multiple of 4: 803 becomes 800, and widths below 4 give 0.
    return clientWidth > 0 ? clientWidth / 4 * 4 : 0;
}
