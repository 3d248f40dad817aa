// Vector helpers in 32-bit floats. Angles are radians.
#pragma once

#include <mudbox/math.h>

float getDotProduct(const mudbox::Vector& a, const mudbox::Vector& b);
mudbox::Vector getCrossProduct(const mudbox::Vector& a, const mudbox::Vector& b);
// v rotated about k by the angle (Rodrigues); a rotation only for a unit axis k.
mudbox::Vector getRodriguezRotation(const mudbox::Vector& v, const mudbox::Vector& k, float fAngle);
// Distance in the xy plane; z is ignored.
float getDistance2D(mudbox::Vector a, mudbox::Vector b);
float getDistance3D(mudbox::Vector a, mudbox::Vector b);
// True when all three coordinates are exactly zero (a direction that has none).
bool isZeroVector(const mudbox::Vector& v);
// v scaled to unit length; the zero vector for the zero vector.
mudbox::Vector getDirectionOrZero(const mudbox::Vector& v);
// True when all three coordinates are finite (no NaN, no infinity).
bool isFiniteVector(const mudbox::Vector& v);
// Point at parameter t of the Catmull-Rom segment from p1 (t = 0) to p2 (t = 1) with
// knot exponent alpha; t is not clamped. Coincident points give a finite result: an
// outer span without length takes the middle span's weight, and a middle span without
// length gives flat tangents at p1 and p2.
mudbox::Vector getCatmullRomPoint(mudbox::Vector p0, mudbox::Vector p1, mudbox::Vector p2, mudbox::Vector p3,
                                  float fAlpha, float t);
