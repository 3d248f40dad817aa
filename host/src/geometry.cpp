/*
 * Defines the transform of a scene object and the Geometry that owns its subdivision levels and
 * its transformation, deleting both in its destructor. Each level is added only once, and the
 * current level is always either null or one already added.
 */
#include "mudbox/geometry.h"

namespace mudbox {

Transformation::Transformation() : m_vScale(1.0f, 1.0f, 1.0f) {}

const ClassDesc* Transformation::RuntimeClass() const { return StaticClass(); }

ClassDesc* Transformation::StaticClass() {
    static ClassDesc c(Node::StaticClass(), Node::StaticClass(), "Transformation", "Transformation", nullptr, 0, 0);
    return &c;
}

Matrix Transformation::ForwardMatrix() const {
    // Points are row vectors, so scaling applies first, then rotation, then translation.
    return Matrix::Scaling(m_vScale) * Matrix::Rotation(m_vRotation) * Matrix::Translation(m_vPosition);
}

// w 1 treats p as a point, while w 0 treats it as a direction.
Vector Transformation::LocalToWorld(const Vector& p, float w) const {
    Matrix m = ForwardMatrix();
    Vector r = m.TransformDirection(p);
    return Vector(r.x + w * m.m[3][0], r.y + w * m.m[3][1], r.z + w * m.m[3][2]);
}

Geometry::Geometry()
    : m_pCurrent(nullptr), m_pTransformation(new mudbox::Transformation), m_bVisible(true), m_bLocked(false) {}

Geometry::~Geometry() {
    for (SubdivisionLevel* p : m_aLevels) delete p;
    delete m_pTransformation;
}

const ClassDesc* Geometry::RuntimeClass() const { return StaticClass(); }

ClassDesc* Geometry::StaticClass() {
    static ClassDesc c(Node::StaticClass(), Node::StaticClass(), "Geometry", "Geometry", &Geometry::CreateInstances, 0,
                       0);
    return &c;
}

Node* Geometry::CreateInstances(unsigned int n) { return CreateInitializedInstances<Geometry>(n); }

// A level not added earlier is ignored, and null clears the current level.
void Geometry::SetCurrentLevel(SubdivisionLevel* pLevel) {
    if (!pLevel || m_aLevels.contains(pLevel)) m_pCurrent = pLevel;
}

void Geometry::AddLevel(SubdivisionLevel* pLevel, bool) {
    if (!pLevel || m_aLevels.contains(pLevel)) return;
    m_aLevels.append(pLevel);
    // The first level added becomes the current one.
    if (!m_pCurrent) m_pCurrent = pLevel;
}

}  // namespace mudbox
