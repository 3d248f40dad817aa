#include "ziderarez/cuttingview.h"

#include <algorithm>
#include <cmath>

#include "common/hostextensions.h"
#include "common/vectorhelpers.h"

namespace {

// Axes are taken as unit and perpendicular within this.
const float kAxisTolerance = 1e-3f;

// Largest half height of a perspective view per unit of depth, the tangent of half its
// field of view: about 179.9 degrees. At 180 degrees the view has no finite size, and
// short of it the solid's sides run almost along the view plane.
const float kMaxHalfTangent = 1000.0f;

// Near end of a perspective solid, as a share of its far depth: close enough to the eye
// that the cut starts there at every density, far enough that the near cap keeps the
// curve's shape in floats.
const float kNearShare = 1e-3f;

bool isUnit(const mudbox::Vector& v) { return std::fabs(v.Length() - 1.0f) <= kAxisTolerance; }

}  // namespace

mudbox::AxisAlignedBoundingBox getWorldBox(const mudbox::Geometry& cGeometry) {
    mudbox::AxisAlignedBoundingBox cBox;
    if (const mudbox::Mesh* pLevel = cGeometry.CurrentLevel())
        cBox = pLevel->BoundingBox().Transform(cGeometry.Transformation()->ForwardMatrix());
    return cBox;
}

mudbox::Vector getBoxCenter(const mudbox::AxisAlignedBoundingBox& cBox) {
    if (cBox.IsEmpty()) return mudbox::Vector();
    return (cBox.m_vStart + cBox.m_vEnd) * 0.5f;
}

bool isViewUsable(const mudbox::Camera& cCamera) {
    const mudbox::Vector vEye = getCameraEye(cCamera), vForward = cCamera.Forward();
    const mudbox::Vector vX = cCamera.XAxis(), vY = cCamera.YAxis();
    for (const mudbox::Vector& v : {vEye, vForward, vX, vY})
        if (!isFiniteVector(v)) return false;
    if (!isUnit(vForward) || !isUnit(vX) || !isUnit(vY)) return false;
    if (std::fabs(getDotProduct(vForward, vX)) > kAxisTolerance ||
        std::fabs(getDotProduct(vForward, vY)) > kAxisTolerance || std::fabs(getDotProduct(vX, vY)) > kAxisTolerance)
        return false;
    const float fWidthFactor = cCamera.ViewWidthFactor();
    if (!std::isfinite(fWidthFactor) || !(fWidthFactor > 0.0f)) return false;

    // The view's size, probed at a depth the rounding of the eye's place cannot swamp.
    float fDepth = 1.0f;
    for (int k = 0; k < 3; ++k) fDepth = std::max(fDepth, std::fabs(vEye[k]));
    const mudbox::Vector vOrigin = cCamera.UnProject(mudbox::Vector(0.0f, 0.0f, fDepth));
    const float fAhead = getDotProduct(vOrigin - vEye, vForward);
    const float fHalfWidth = getDotProduct(cCamera.UnProject(mudbox::Vector(1.0f, 0.0f, fDepth)) - vOrigin, vX);
    const float fHalfHeight = getDotProduct(cCamera.UnProject(mudbox::Vector(0.0f, 1.0f, fDepth)) - vOrigin, vY);
    for (float f : {fAhead, fHalfWidth, fHalfHeight})
        if (!std::isfinite(f) || !(f > 0.0f)) return false;
    return isOrthographicCamera(cCamera) || fHalfHeight <= kMaxHalfTangent * fDepth;
}

bool getSolidDepths(const mudbox::Camera& cCamera, const mudbox::AxisAlignedBoundingBox& cTargetBox, float& fDepth1,
                    float& fDepth2) {
    const mudbox::Vector d = cCamera.Forward();
    // A target without vertices has no box; its centre is then taken at the origin
    // (E = 0) rather than from infinite corners.
    const mudbox::Vector vCenter = getBoxCenter(cTargetBox);
    const mudbox::Vector vSize = cTargetBox.IsEmpty() ? mudbox::Vector() : cTargetBox.m_vEnd - cTargetBox.m_vStart;
    const float fExtent = std::max({vSize.x, vSize.y, vSize.z});
    fDepth1 = cCamera.Project(vCenter + d * fExtent).z;
    fDepth2 = cCamera.Project(vCenter - d * fExtent).z;
    if (isOrthographicCamera(cCamera)) return true;

    float& fNear = fDepth1 < fDepth2 ? fDepth1 : fDepth2;
    const float fFar = std::max(fDepth1, fDepth2);
    if (!(fFar > 0.0f)) return false;
    fNear = std::max(fNear, kNearShare * fFar);
    return true;
}
