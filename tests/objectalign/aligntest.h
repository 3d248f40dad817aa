// Shared pieces of the Object Align tests: objects at given positions, readable
// vectors in failure messages.
#pragma once

#include <ostream>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include "support/hosttest.h"

namespace mudbox {
inline void PrintTo(const Vector& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace mudbox

class AlignTest : public HostTest {
protected:
    // A small box in the scene, placed at vPosition.
    static mudbox::Geometry* addObject(const QString& sName, const mudbox::Vector& vPosition) {
        return mudbox::builders::AddGeometry(
            mudbox::builders::BoxMesh(mudbox::Vector(1.0f, 1.0f, 1.0f), 1, mudbox::builders::Faces::Quads), sName,
            vPosition);
    }
    static mudbox::Vector position(const mudbox::Geometry* pGeometry) {
        return pGeometry->Transformation()->Position();
    }
    static int idOf(const mudbox::Geometry* pGeometry) { return static_cast<int>(pGeometry->ID()); }
    static void select(std::initializer_list<mudbox::Geometry*> aGeometries) {
        scene()->ClearGeometrySelection();
        for (mudbox::Geometry* g : aGeometries) scene()->SelectGeometry(g);
    }
};
