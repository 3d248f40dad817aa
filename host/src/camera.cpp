/*
 * Keeps an eye point with an orthonormal forward, right and up basis, and maps points between
 * world space and view space. LookAt builds the basis, and Project and UnProject use it with
 * HalfHeightAt. HalfHeightAt is constant for orthographic views and grows with depth for
 * perspective ones, so Project and UnProject invert each other at the same depth.
 */
#include "mudbox/camera.h"

#include <cmath>
#include <limits>

namespace mudbox {

namespace {

inline float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector cross(const Vector& a, const Vector& b) {
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

// Starts orthographic, 100 units tall, looking from (0,0,100) at the origin with +y up.
Camera::Camera() : m_bOrthographic(true), m_fOrthoHeight(100.0f), m_fFov(45.0f), m_fAspect(1.0f) {
    LookAt(Vector(0.0f, 0.0f, 100.0f), Vector(), Vector(0.0f, 1.0f, 0.0f));
}

const ClassDesc* Camera::RuntimeClass() const { return StaticClass(); }

ClassDesc* Camera::StaticClass() {
    static ClassDesc c(Node::StaticClass(), Node::StaticClass(), "Camera", "Camera", nullptr, 0, 0);
    return &c;
}

void Camera::LookAt(const Vector& vEye, const Vector& vTarget, const Vector& vUp) {
    const auto isFinite = [](const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    // Non-finite input stores the eye as given and sets the whole basis to NaN rather than leaving
    // it partly valid.
    if (!isFinite(vEye) || !isFinite(vTarget) || !isFinite(vUp)) {
        const float fNaN = std::numeric_limits<float>::quiet_NaN();
        m_vEye = vEye;
        m_vForward = m_vRight = m_vUp = Vector(fNaN, fNaN, fNaN);
        return;
    }
    Vector f = (vTarget - vEye).Normalized();
    if (f == Vector()) f = Vector(0.0f, 0.0f, -1.0f);
    Vector r = cross(f, vUp).Normalized();
    if (r == Vector()) {
        // The up hint runs along the view: take any perpendicular.
        Vector h = std::fabs(f.y) < 0.9f ? Vector(0.0f, 1.0f, 0.0f) : Vector(0.0f, 0.0f, 1.0f);
        r = cross(f, h).Normalized();
    }
    m_vEye = vEye;
    m_vForward = f;
    m_vRight = r;
    // Up is rebuilt from right and forward, so the basis is orthogonal even when the hint was not
    // perpendicular.
    m_vUp = cross(r, f).Normalized();
}

float Camera::HalfHeightAt(float fDepth) const {
    if (m_bOrthographic) return 0.5f * m_fOrthoHeight;
    // m_fFov is in degrees, and fov*pi/360 is half the angle in radians. With fov 90 at depth 10,
    // the half height is 10.
    return fDepth * static_cast<float>(std::tan(m_fFov * 3.14159265358979323846 / 360.0));
}

Vector Camera::Project(const Vector& vWorld) const {
    Vector d = vWorld - m_vEye;
    float fDepth = dot(d, m_vForward);
    float fHalfH = HalfHeightAt(fDepth);
    float fHalfW = fHalfH * m_fAspect;
    // x and y are scaled so the view edges fall at -1 and 1. A zero half size gives 0 instead of a
    // division by zero.
    float x = fHalfW != 0.0f ? dot(d, m_vRight) / fHalfW : 0.0f;
    float y = fHalfH != 0.0f ? dot(d, m_vUp) / fHalfH : 0.0f;
    return Vector(x, y, fDepth);
}

Vector Camera::UnProject(const Vector& vView) const {
    float fDepth = vView.z;
    float fHalfH = HalfHeightAt(fDepth);
    float fHalfW = fHalfH * m_fAspect;
    return m_vEye + m_vForward * fDepth + m_vRight * (vView.x * fHalfW) + m_vUp * (vView.y * fHalfH);
}

}  // namespace mudbox
