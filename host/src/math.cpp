/*
 * Provides vectors, 4x4 matrices in row-vector form with the translation in the last row, and
 * axis-aligned boxes. In a matrix product the left factor is applied to a point first, and Inverse
 * works in double precision.
 */
#include "mudbox/math.h"

#include <cmath>
#include <limits>

namespace mudbox {

float Vector::Length() const { return std::sqrt(x * x + y * y + z * z); }

Vector Vector::Normalized() const {
    float l = Length();
    // A zero length returns the zero vector. A float length can overflow to infinity for large
    // components, and recomputing it in double recovers the direction. For (1e30, 0, 0), x*x
    // overflows float, but the double length is 1e30 and the result is (1,0,0). NaN components
    // give the zero vector.
    if (l == 0.0f || !std::isfinite(l)) {
        // Very long vectors overflow the plain length; scale first.
        if (l == 0.0f) return Vector();
        double dx = x, dy = y, dz = z, dl = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(dl > 0.0) || !std::isfinite(dl)) return Vector();
        return Vector(static_cast<float>(dx / dl), static_cast<float>(dy / dl), static_cast<float>(dz / dl));
    }
    return Vector(x / l, y / l, z / l);
}

Matrix::Matrix() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
}

Matrix Matrix::Translation(const Vector& t) {
    Matrix r;
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}

Matrix Matrix::Scaling(const Vector& s) {
    Matrix r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

// Angles are in degrees. With row vectors, rx * ry * rz turns a point about x first, then y, then
// z.
Matrix Matrix::Rotation(const Vector& degrees) {
    const double k = 3.14159265358979323846 / 180.0;
    const float cx = static_cast<float>(std::cos(degrees.x * k)), sx = static_cast<float>(std::sin(degrees.x * k));
    const float cy = static_cast<float>(std::cos(degrees.y * k)), sy = static_cast<float>(std::sin(degrees.y * k));
    const float cz = static_cast<float>(std::cos(degrees.z * k)), sz = static_cast<float>(std::sin(degrees.z * k));
    Matrix rx, ry, rz;
    rx.m[1][1] = cx; rx.m[1][2] = sx;
    rx.m[2][1] = -sx; rx.m[2][2] = cx;
    ry.m[0][0] = cy; ry.m[0][2] = -sy;
    ry.m[2][0] = sy; ry.m[2][2] = cy;
    rz.m[0][0] = cz; rz.m[0][1] = sz;
    rz.m[1][0] = -sz; rz.m[1][1] = cz;
    return rx * ry * rz;
}

Matrix Matrix::operator*(const Matrix& o) const {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Row-vector product with w 1, so row 3 adds the translation. TransformDirection leaves it out.
Vector Matrix::Transform(const Vector& p) const {
    return Vector(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                  p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                  p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
}

Vector Matrix::TransformDirection(const Vector& d) const {
    return Vector(d.x * m[0][0] + d.y * m[1][0] + d.z * m[2][0],
                  d.x * m[0][1] + d.y * m[1][1] + d.z * m[2][1],
                  d.x * m[0][2] + d.y * m[1][2] + d.z * m[2][2]);
}

// Gauss-Jordan elimination on [M | I] in double precision, taking the largest pivot in each
// column; the right half ends as the inverse. A zero or non-finite pivot returns the identity.
Matrix Matrix::Inverse() const {
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (a[p][c] == 0.0 || !std::isfinite(a[p][c])) return Matrix();
        if (p != c)
            for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
        double inv = 1.0 / a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            double f = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(a[i][j + 4]);
    return r;
}

AxisAlignedBoundingBox::AxisAlignedBoundingBox() {
    const float inf = std::numeric_limits<float>::infinity();
    // Starting at +inf and -inf makes the box empty and lets the first Extend set both corners to
    // that point.
    m_vStart = Vector(inf, inf, inf);
    m_vEnd = Vector(-inf, -inf, -inf);
}

bool AxisAlignedBoundingBox::IsEmpty() const {
    // Written as a negated test, so NaN corners also count as empty.
    return !(m_vStart.x <= m_vEnd.x && m_vStart.y <= m_vEnd.y && m_vStart.z <= m_vEnd.z);
}

void AxisAlignedBoundingBox::Extend(const Vector& p) {
    for (int i = 0; i < 3; ++i) {
        if (p[i] < m_vStart[i]) m_vStart[i] = p[i];
        if (p[i] > m_vEnd[i]) m_vEnd[i] = p[i];
    }
}

AxisAlignedBoundingBox AxisAlignedBoundingBox::Transform(const Matrix& mat) const {
    AxisAlignedBoundingBox r;
    if (IsEmpty()) return r;
    // Bits 0, 1 and 2 of c choose end or start on x, y and z, covering all eight corners; c 5
    // gives (end.x, start.y, end.z). The result bounds the transformed box and is usually larger
    // than the tightest such box.
    for (int c = 0; c < 8; ++c)
        r.Extend(mat.Transform(Vector(c & 1 ? m_vEnd.x : m_vStart.x, c & 2 ? m_vEnd.y : m_vStart.y,
                                      c & 4 ? m_vEnd.z : m_vStart.z)));
    return r;
}

}  // namespace mudbox
