// Curves the user drew: on a mesh (kind 0) or in the view (kind 1).
#pragma once

#include <vector>

#include "mudbox/math.h"
#include "mudbox/node.h"

namespace mudbox {

// Where a control point sits on a mesh. Its world normal is zero when the point is
// not on any mesh.
class SurfacePoint {
public:
    SurfacePoint() {}
    SurfacePoint(const Vector& vPosition, const Vector& vNormal) : m_vPosition(vPosition), m_vNormal(vNormal) {}
    Vector WorldPosition() const { return m_vPosition; }
    Vector WorldNormal() const { return m_vNormal; }

private:
    Vector m_vPosition, m_vNormal;
};

// Base of every curve class.
class CurveBase : public Node {
public:
    const ClassDesc* RuntimeClass() const override;
    static ClassDesc* StaticClass();
};

class MudboxCurve : public CurveBase {
public:
    enum Kind { kindMesh = 0, kindView = 1 };

    MudboxCurve();
    const ClassDesc* RuntimeClass() const override;
    static ClassDesc* StaticClass();

    int CurveKind() const { return m_iKind; }
    void SetCurveKind(int i) { m_iKind = i; }
    bool IsClosed() const { return m_bClosed; }
    void SetClosed(bool b) { m_bClosed = b; }

    unsigned int ControlPointCount() const { return static_cast<unsigned int>(m_aPoints.size()); }
    // World position for a mesh curve; view (x times the view width factor, y, 0) for a
    // view curve.
    Vector ControlPointPosition(unsigned int i) const { return m_aPoints[i].WorldPosition(); }
    SurfacePoint ControlPointSurfacePoint(unsigned int i) const { return m_aPoints[i]; }
    void AddControlPoint(const Vector& vPosition, const Vector& vNormal = Vector()) {
        m_aPoints.push_back(SurfacePoint(vPosition, vNormal));
    }
    void ClearControlPoints() { m_aPoints.clear(); }

private:
    int m_iKind;
    bool m_bClosed;
    std::vector<SurfacePoint> m_aPoints;
};

}  // namespace mudbox
