// Value types of the stand-in host: a 32-bit float vector, a 4x4 matrix for
// row-vector points, and an axis-aligned box.
#pragma once

namespace mudbox {

// Three 32-bit floats. Plain memory image (x, y, z), 12 bytes: records write it raw.
struct Vector {
    float x, y, z;

    Vector() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    Vector operator+(const Vector& v) const { return Vector(x + v.x, y + v.y, z + v.z); }
    Vector operator-(const Vector& v) const { return Vector(x - v.x, y - v.y, z - v.z); }
    Vector operator-() const { return Vector(-x, -y, -z); }
    Vector operator*(float f) const { return Vector(x * f, y * f, z * f); }
    Vector operator/(float f) const { return Vector(x / f, y / f, z / f); }
    Vector& operator+=(const Vector& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector& operator-=(const Vector& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    bool operator==(const Vector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector& v) const { return !(*this == v); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float Length() const;
    // Unit vector in the same direction; the zero vector stays the zero vector.
    Vector Normalized() const;
};

inline Vector operator*(float f, const Vector& v) { return v * f; }

// 4x4 float matrix. Points are row vectors: (x, y, z, 1) * M, translation in row 3.
struct Matrix {
    float m[4][4];

    Matrix();  // identity
    static Matrix Identity() { return Matrix(); }
    static Matrix Translation(const Vector& t);
    static Matrix Scaling(const Vector& s);
    // Rotation by Euler angles in degrees, applied about x, then y, then z.
    static Matrix Rotation(const Vector& degrees);

    Matrix operator*(const Matrix& o) const;  // this first, then o
    // (p, 1) * M, first three components (no division by w).
    Vector Transform(const Vector& p) const;
    // (d, 0) * M: directions ignore the translation.
    Vector TransformDirection(const Vector& d) const;
    Matrix Inverse() const;  // general inverse; identity when singular
};

// Box from m_vStart (minimum corner) to m_vEnd (maximum corner). A new box is empty.
struct AxisAlignedBoundingBox {
    Vector m_vStart, m_vEnd;

    AxisAlignedBoundingBox();  // empty: start +inf, end -inf
    AxisAlignedBoundingBox(const Vector& vMin, const Vector& vMax) : m_vStart(vMin), m_vEnd(vMax) {}

    bool IsEmpty() const;
    void Extend(const Vector& p);
    Vector Center() const { return (m_vStart + m_vEnd) * 0.5f; }
    Vector Size() const { return m_vEnd - m_vStart; }
    // The box around the eight transformed corners (an empty box stays empty).
    AxisAlignedBoundingBox Transform(const Matrix& m) const;
};

}  // namespace mudbox
