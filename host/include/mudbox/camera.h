// The scene camera, orthographic or perspective.
//
// View coordinates: x and y are normalised device coordinates (-1 to 1 across the
// view), depth is the distance from the eye along the view direction. View curves keep
// their x multiplied by the view width factor (the aspect ratio, width / height), so
// that a drawn circle stays round; divide by the factor before UnProject.
#pragma once

#include "mudbox/math.h"
#include "mudbox/node.h"

namespace mudbox {

class Camera : public Node {
public:
    Camera();  // orthographic, at (0, 0, 100) looking down -z, up +y, height 100, aspect 1
    const ClassDesc* RuntimeClass() const override;
    static ClassDesc* StaticClass();

    // Set-up.
    void SetOrthographic(bool b) { m_bOrthographic = b; }
    bool IsOrthographic() const { return m_bOrthographic; }
    // Eye, a point looked at, and an up hint (made perpendicular to the view direction).
    // A non-finite eye, target or up gives non-finite axes, as a view matrix built from
    // them would have.
    void LookAt(const Vector& vEye, const Vector& vTarget, const Vector& vUp);
    void SetOrthoHeight(float f) { m_fOrthoHeight = f; }  // world height of the view
    void SetFieldOfView(float fDegrees) { m_fFov = fDegrees; }  // vertical, perspective
    void SetAspect(float f) { m_fAspect = f; }
    Vector Position() const { return m_vEye; }

    // The unit view direction.
    Vector Forward() const { return m_vForward; }
    // Unit world directions of the view's x (right) and y (up) axes.
    Vector XAxis() const { return m_vRight; }
    Vector YAxis() const { return m_vUp; }
    // World point to view (x, y, depth).
    Vector Project(const Vector& vWorld) const;
    // View (x, y, depth) to world point.
    Vector UnProject(const Vector& vView) const;
    // What a view curve's x is divided by before UnProject.
    float ViewWidthFactor() const { return m_fAspect; }

private:
    // Half the view's world height at this depth.
    float HalfHeightAt(float fDepth) const;

    bool m_bOrthographic;
    Vector m_vEye, m_vForward, m_vRight, m_vUp;
    float m_fOrthoHeight, m_fFov, m_fAspect;
};

}  // namespace mudbox
