// ZaroDuv: cuts the active object with the solid of a view curve (and its mirror
// images), or splits it into the parts outside and inside that solid.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/errorbox.h"
#include "common/hostmesh.h"
#include "common/vectorhelpers.h"
#include "ui_ziderarezform.h"
#include "ziderarez/activeobject.h"
#include "ziderarez/levelsetcheck.h"
#include "ziderarez/levelsetcsg.h"
#include "geometry/polygonclip.h"
#include "ziderarez/results.h"
#include "ziderarez/temporarygeometries.h"
#include "geometry/triangulate.h"
#include "ziderarez/ziderarezwindow.h"

namespace {

// How far around the target's world box, in voxels, the cutter is kept: the target's
// band, the cutter's band and a voxel of rounding each fit in it with room to spare, so
// no voxel the result depends on sees the cut edges.
const double kReachVoxels = 12.0;

// World box of the geometry's current level; empty without one.
mudbox::AxisAlignedBoundingBox worldBox(const mudbox::Geometry& cGeometry) {
    mudbox::AxisAlignedBoundingBox cBox;
    if (const mudbox::Mesh* pLevel = cGeometry.CurrentLevel())
        cBox = pLevel->BoundingBox().Transform(cGeometry.Transformation()->ForwardMatrix());
    return cBox;
}

// The rectangle of view-curve coordinates (view x times the width factor, view y)
// through which the cutter, or any of its images, can reach the target's world box
// grown by dMargin: it bounds the view of that box and of its mirror images. False when
// the view cannot bound it (no box, a corner not in front of the camera, a value that is
// not finite): the cutter is then used whole.
bool getTargetReach(const mudbox::Geometry& cTarget, const mudbox::Camera& cCamera, mudbox::Vector vCenter,
                    const std::vector<MirrorDirection>& aDirections, double dMargin, ClipRectangle& cReach) {
    const mudbox::AxisAlignedBoundingBox cBox = worldBox(cTarget);
    if (cBox.IsEmpty()) return false;
    const float fMargin = static_cast<float>(dMargin);
    const mudbox::Vector vLow = cBox.m_vStart - mudbox::Vector(fMargin, fMargin, fMargin);
    const mudbox::Vector vHigh = cBox.m_vEnd + mudbox::Vector(fMargin, fMargin, fMargin);
    const double dWidthFactor = cCamera.ViewWidthFactor();
    cReach = ClipRectangle{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    auto reach = [&](const mudbox::Vector& vWorld) {
        const mudbox::Vector v = cCamera.Project(vWorld);
        // Behind the camera the view of a box is not the box of its corners' views.
        if (!isFiniteVector(v) || !(v.z > 0.0f)) return false;
        const double x = v.x * dWidthFactor, y = v.y;
        cReach = ClipRectangle{std::min(cReach.minX, x), std::min(cReach.minY, y), std::max(cReach.maxX, x),
                               std::max(cReach.maxY, y)};
        return true;
    };
    for (int iCorner = 0; iCorner < 8; ++iCorner) {
        const mudbox::Vector p((iCorner & 1) ? vHigh.x : vLow.x, (iCorner & 2) ? vHigh.y : vLow.y,
                               (iCorner & 4) ? vHigh.z : vLow.z);
        if (!reach(p)) return false;
        // The images are reflections of the cutter: the part of the cutter an image
        // brings to the box lies over the box's own reflection.
        for (MirrorDirection eDirection : aDirections)
            if (!reach(ZideRarez::mirrorPoint(p, vCenter, cCamera.XAxis(), cCamera.YAxis(), eDirection)))
                return false;
    }
    return std::isfinite(cReach.minX) && std::isfinite(cReach.minY) && std::isfinite(cReach.maxX) &&
           std::isfinite(cReach.maxY);
}

// True when the triangles cover more than a sliver that rounding could leave between
// points on one line: a millionth of the square of the ring's extent.
bool isAreaEnclosed(const std::vector<std::array<double, 2>>& aRing, const std::vector<std::uint32_t>& aTriangles) {
    if (aTriangles.empty()) return false;
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const std::array<double, 2>& p : aRing) {
        minX = std::min(minX, p[0]);
        minY = std::min(minY, p[1]);
        maxX = std::max(maxX, p[0]);
        maxY = std::max(maxY, p[1]);
    }
    double fArea = 0.0;
    for (std::size_t k = 0; k + 2 < aTriangles.size(); k += 3) {
        const std::array<double, 2>&a = aRing[aTriangles[k]], &b = aRing[aTriangles[k + 1]], &c = aRing[aTriangles[k + 2]];
        fArea += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    }
    const double w = maxX - minX, h = maxY - minY;
    return fArea > 1e-6 * (w * w + h * h);
}

// Centre of the world box of the geometry's current level; the origin without one.
mudbox::Vector worldBoxCenter(const mudbox::Geometry& cGeometry) {
    const mudbox::AxisAlignedBoundingBox cBox = worldBox(cGeometry);
    if (cBox.IsEmpty()) return mudbox::Vector();
    return (cBox.m_vStart + cBox.m_vEnd) * 0.5f;
}

}  // namespace

void ZideRarez::doZaroDuv() {
    const double dVoxelSize = getVoxelSize(ui->spin_density->value());
    const bool bReplace = ui->chk_replace->isChecked();
    const QString sMirror = ui->cbo_zaroduv_mirror->currentText();
    const bool bSplit = ui->chk_zaroduv_split->isChecked();

    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    mudbox::Geometry* pTarget = getClosedActiveGeometry(QStringLiteral("Please select 1 object to ZaroDuv."));
    if (!pTarget) return;
    if (pScene->SelectedCurveCount() != 1) {
        showErrorBox(QStringLiteral("Please select 1 view curve."));
        return;
    }
    // A curve of another class is refused like a curve drawn on a mesh.
    const mudbox::MudboxCurve* pCurve = dynamic_cast<const mudbox::MudboxCurve*>(pScene->SelectedCurve(0));
    if (!pCurve || pCurve->CurveKind() != mudbox::MudboxCurve::kindView) {
        showErrorBox(QStringLiteral("Please select 1 view curve."));
        return;
    }
    QList<mudbox::Vector> aPoints;
    for (unsigned int i = 0; i < pCurve->ControlPointCount(); ++i) {
        const mudbox::Vector p = pCurve->ControlPointPosition(i);
        if (!isFiniteVector(p)) {
            showErrorBox(QStringLiteral("Please select 1 view curve."));
            return;
        }
        aPoints.append(p);
    }
    // The target is checked before its box shapes the cutter; every conversion after it
    // is checked again with the target still to come.
    const int iResults = bSplit ? 2 : 1;
    if (refuseLevelSetWork({pTarget}, dVoxelSize, iResults)) return;
    const QString sName = resultName(*pTarget, QStringLiteral("-zaroduv"));

    const mudbox::Camera& cCamera = *pScene->ActiveCamera();
    const mudbox::Vector vCenter = worldBoxCenter(*pTarget);
    std::vector<MirrorDirection> aDirections;
    if (sMirror == QLatin1String("X") || sMirror == QLatin1String("XY")) aDirections.push_back(MirrorX);
    if (sMirror == QLatin1String("Y") || sMirror == QLatin1String("XY")) aDirections.push_back(MirrorY);
    if (sMirror == QLatin1String("XY")) aDirections.push_back(MirrorXY);

    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);

    // Null when the cutter does not reach the target: it then cuts nothing.
    openvdb::FloatGrid::Ptr pCutterGrid;
    {
        // Only the part of the solid that can reach the target is voxelized: a loose,
        // zoomed-out curve then costs what a tight one does. A curve within that reach
        // is used as drawn.
        std::vector<std::array<double, 2>> aRing;
        aRing.reserve(static_cast<std::size_t>(aPoints.size()));
        for (const mudbox::Vector& p : aPoints) aRing.push_back({{static_cast<double>(p.x), static_cast<double>(p.y)}});
        const std::vector<std::uint32_t> aTriangles = triangulateRing(aRing);
        if (!isAreaEnclosed(aRing, aTriangles)) {
            showErrorBox(QStringLiteral("The curve does not enclose an area."));
            return;
        }
        ClipRectangle cReach;
        std::unique_ptr<mudbox::Mesh> pSolid;
        if (getTargetReach(*pTarget, cCamera, vCenter, aDirections, kReachVoxels * dVoxelSize, cReach) &&
            !isRingInRectangle(aRing, cReach)) {
            const ClippedPolygon cClipped = clipPolygonToRectangle(aRing, aTriangles, cReach);
            // Without triangles here, the area the curve encloses is all out of reach.
            if (!cClipped.aTriangles.empty())
                pSolid.reset(polygonToMesh(cClipped.aPoints, cClipped.aTriangles, cClipped.aWalls, *pTarget));
        } else {
            pSolid.reset(curveToMesh(aPoints, *pTarget));
        }
        if (pSolid) {
            TemporaryGeometries cTemporaries;
            mudbox::Geometry* pCutter = cTemporaries.add(std::move(pSolid));
            if (refuseLevelSetWork({pTarget}, dVoxelSize, iResults, pCutter)) return;
            pCutterGrid = geoToGrid(*pCutter, *pTransform);
            for (MirrorDirection eDirection : aDirections) {
                mudbox::Geometry* pImage = cTemporaries.add(std::unique_ptr<mudbox::Mesh>(
                    mirrorMesh(*pCutter->CurrentLevel(), cCamera, vCenter, eDirection)));
                if (refuseLevelSetWork({pTarget}, dVoxelSize, iResults, pImage)) return;
                openvdb::FloatGrid::Ptr pImageGrid = geoToGrid(*pImage, *pTransform);
                combineLevelSets(*pCutterGrid, *pImageGrid, BoolUnion);
                TemporaryGeometries::remove(pImage);
            }
            TemporaryGeometries::remove(pCutter);
        }
    }
    // No temporary geometry is in the scene from here on.

    openvdb::FloatGrid::Ptr pTargetGrid = geoToGrid(*pTarget, *pTransform);
    if (!pCutterGrid) {
        pCutterGrid = openvdb::FloatGrid::create(pTargetGrid->background());
        pCutterGrid->setTransform(pTransform);
        pCutterGrid->setGridClass(openvdb::GRID_LEVEL_SET);
    }

    if (!bSplit) {
        combineLevelSets(*pTargetGrid, *pCutterGrid, BoolDifference);
        pCutterGrid.reset();
        mudbox::Vector vPosition;
        ResultGeometry pResult = meshResult(*pTargetGrid, sName, vPosition);
        pTargetGrid.reset();
        if (pResult) addResult(pResult, vPosition, pTarget, nullptr, bReplace);
        return;
    }

    // Both parts are made and tested before either operation runs, so an error box
    // never leaves one part applied.
    openvdb::FloatGrid::Ptr pTargetCopy = pTargetGrid->deepCopy();
    openvdb::FloatGrid::Ptr pCutterCopy = pCutterGrid->deepCopy();

    combineLevelSets(*pTargetGrid, *pCutterGrid, BoolDifference);
    pCutterGrid.reset();
    mudbox::Vector vPositionA;
    ResultGeometry pPartA = meshResult(*pTargetGrid, sName + QStringLiteral("_splitA"), vPositionA);
    pTargetGrid.reset();
    if (!pPartA) return;

    combineLevelSets(*pTargetCopy, *pCutterCopy, BoolIntersection);
    pCutterCopy.reset();
    mudbox::Vector vPositionB;
    ResultGeometry pPartB = meshResult(*pTargetCopy, sName + QStringLiteral("_splitB"), vPositionB);
    pTargetCopy.reset();
    if (!pPartB) return;

    if (addResult(pPartA, vPositionA, pTarget, nullptr, false)) addResult(pPartB, vPositionB, pTarget, nullptr, bReplace);
}
