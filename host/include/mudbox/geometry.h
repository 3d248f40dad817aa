// Geometries: named scene objects with mesh levels, a placement (transformation
// object) and the two source switches.
#pragma once

#include <QList>

#include "mudbox/math.h"
#include "mudbox/mesh.h"
#include "mudbox/node.h"

namespace mudbox {

// A geometry's placement. The local-to-world matrix is scale, then rotation (Euler
// degrees about x, y, z), then translation by the position. The pivot is kept for the
// host's manipulators and does not enter the matrix.
class Transformation : public Node {
public:
    Transformation();
    const ClassDesc* RuntimeClass() const override;
    static ClassDesc* StaticClass();

    Vector Position() const { return m_vPosition; }
    void SetPosition(const Vector& v) { m_vPosition = v; }
    Vector Pivot() const { return m_vPivot; }
    void SetPivot(const Vector& v) { m_vPivot = v; }
    Vector Rotation() const { return m_vRotation; }
    void SetRotation(const Vector& vDegrees) { m_vRotation = vDegrees; }
    Vector Scale() const { return m_vScale; }
    void SetScale(const Vector& v) { m_vScale = v; }

    Matrix ForwardMatrix() const;  // local to world
    // (p, w) * ForwardMatrix(): w = 1 maps a point, w = 0 a direction.
    Vector LocalToWorld(const Vector& p, float w = 1.0f) const;

private:
    Vector m_vPosition, m_vPivot, m_vRotation, m_vScale;
};

class Geometry : public Node {
public:
    Geometry();
    ~Geometry() override;  // deletes its levels and its transformation object
    const ClassDesc* RuntimeClass() const override;
    static ClassDesc* StaticClass();
    // Factory: one geometry for n < 2, else the first of an array of n.
    static Node* CreateInstances(unsigned int n);

    // The level in use, or null when the geometry has none.
    SubdivisionLevel* CurrentLevel() const { return m_pCurrent; }
    void SetCurrentLevel(SubdivisionLevel* pLevel);
    // Takes ownership of the level. The flag is reserved and ignored.
    void AddLevel(SubdivisionLevel* pLevel, bool bReserved = false);
    unsigned int LevelCount() const { return static_cast<unsigned int>(m_aLevels.size()); }
    SubdivisionLevel* Level(unsigned int i) const { return m_aLevels[i]; }

    mudbox::Transformation* Transformation() const { return m_pTransformation; }

    // The two source switches: (false, true) sets a source aside (hidden and locked),
    // (true, false) brings it back.
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool b) { m_bVisible = b; }
    bool IsLocked() const { return m_bLocked; }
    void SetLocked(bool b) { m_bLocked = b; }

private:
    QList<SubdivisionLevel*> m_aLevels;
    SubdivisionLevel* m_pCurrent;
    mudbox::Transformation* m_pTransformation;
    bool m_bVisible, m_bLocked;
};

}  // namespace mudbox
