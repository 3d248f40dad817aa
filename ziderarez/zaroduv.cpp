// ZaroDuv: cuts the active object with the solid of a view curve (and its mirror
// images), or splits it into the parts outside and inside that solid.
//
// The press runs in four steps, each handing its results to the next: read and refuse
// (the target surveyed once, its world box taken once, the curve's ring built once),
// build the cutting solid (the ring triangulated once), convert the solid and its
// images into one cutter level set, and cut or split the target with it.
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
#include "common/messages.h"
#include "common/vectorhelpers.h"
#include "geometry/polygonclip.h"
#include "geometry/triangulate.h"
#include "ui_ziderarezform.h"
#include "ziderarez/activeobject.h"
#include "ziderarez/cuttingsolid.h"
#include "ziderarez/cuttingview.h"
#include "ziderarez/levelsetcsg.h"
#include "ziderarez/levelsetwork.h"
#include "ziderarez/mirror.h"
#include "ziderarez/results.h"
#include "ziderarez/temporarygeometries.h"
#include "ziderarez/ziderarezwindow.h"

namespace {

// How far around the target's world box, in voxels, the cutter is kept: the target's
// band, the cutter's band and a voxel of rounding each fit in it with room to spare, so
// no voxel the result depends on sees the cut edges.
const double kReachVoxels = 12.0;

// The rectangle of view-curve coordinates (view x times the width factor, view y)
// through which the cutter, or any of its images, can reach the target's world box cBox
// grown by dMargin: it bounds the view of that box and of its mirror images. False when
// the view cannot bound it (no box, a corner not in front of the camera, a value that
// is not finite): the cutter is then used whole.
bool getTargetReach(const mudbox::AxisAlignedBoundingBox& cBox, const mudbox::Camera& cCamera, mudbox::Vector vCenter,
                    const std::vector<MirrorDirection>& aDirections, double dMargin, ClipRectangle& cReach) {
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
            if (!reach(mirrorPoint(p, vCenter, cCamera.XAxis(), cCamera.YAxis(), eDirection)))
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

// What a press works on, once read and checked.
struct ZaroDuvInput {
    mudbox::Geometry* pTarget = nullptr;
    LevelSetSurvey cTargetSurvey;
    mudbox::AxisAlignedBoundingBox cTargetBox;  // world box
    mudbox::Vector vCenter;                     // of the world box, where the images reflect
    std::vector<std::array<double, 2>> aRing;   // the curve's points in the view plane
    const mudbox::Camera* pCamera = nullptr;
    std::vector<MirrorDirection> aDirections;
};

// The mirror images a choice of the "Mirror:" box asks for, in the order they are made.
std::vector<MirrorDirection> getMirrorDirections(const QString& sMirror) {
    std::vector<MirrorDirection> aDirections;
    if (sMirror == QLatin1String("X") || sMirror == QLatin1String("XY")) aDirections.push_back(MirrorX);
    if (sMirror == QLatin1String("Y") || sMirror == QLatin1String("XY")) aDirections.push_back(MirrorY);
    if (sMirror == QLatin1String("XY")) aDirections.push_back(MirrorXY);
    return aDirections;
}

// The active closed object, the one selected view curve with finite points, the target's
// level-set work on its own and a view that can shape a solid; false after an error box.
bool readZaroDuvInput(double dVoxelSize, int iResults, ZaroDuvInput& c) {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    c.pTarget = getClosedActiveGeometry(msg::kSelectObjectToZaroDuv);
    if (!c.pTarget) return false;
    // A curve of another class is refused like a curve drawn on a mesh.
    const mudbox::MudboxCurve* pCurve =
        pScene->SelectedCurveCount() == 1 ? dynamic_cast<const mudbox::MudboxCurve*>(pScene->SelectedCurve(0)) : nullptr;
    if (!pCurve || pCurve->CurveKind() != mudbox::MudboxCurve::kindView) {
        showErrorBox(msg::kSelectViewCurve);
        return false;
    }
    QList<mudbox::Vector> aPoints;
    for (unsigned int i = 0; i < pCurve->ControlPointCount(); ++i) {
        const mudbox::Vector p = pCurve->ControlPointPosition(i);
        if (!isFiniteVector(p)) {
            showErrorBox(msg::kSelectViewCurve);
            return false;
        }
        aPoints.append(p);
    }
    // The target is checked before its box shapes the cutter; every conversion after it
    // is checked again with the target still to come.
    c.cTargetSurvey = getLevelSetSurvey(*c.pTarget, false);
    if (refuseLevelSetWork({&c.cTargetSurvey}, dVoxelSize, iResults)) return false;
    c.pCamera = pScene->ActiveCamera();
    if (!isViewUsable(*c.pCamera)) {
        showErrorBox(msg::kViewCannotShapeSolid);
        return false;
    }
    c.cTargetBox = getWorldBox(*c.pTarget);
    c.vCenter = getBoxCenter(c.cTargetBox);
    c.aRing = getViewRing(aPoints);
    return true;
}

// The cutting solid, or null when it cannot reach the target: only the part of the solid
// that can reach the target is made, so a loose, zoomed-out curve costs what a tight one
// does; a curve within that reach is used as drawn. False after an error box when the
// curve encloses no area.
bool buildCuttingSolid(const ZaroDuvInput& c, double dVoxelSize, std::unique_ptr<mudbox::Mesh>& pSolid) {
    const std::vector<std::uint32_t> aTriangles = triangulateRing(c.aRing);
    if (!isAreaEnclosed(c.aRing, aTriangles)) {
        showErrorBox(msg::kCurveEnclosesNoArea);
        return false;
    }
    ClipRectangle cReach;
    if (getTargetReach(c.cTargetBox, *c.pCamera, c.vCenter, c.aDirections, kReachVoxels * dVoxelSize, cReach) &&
        !isRingInRectangle(c.aRing, cReach)) {
        const ClippedPolygon cClipped = clipPolygonToRectangle(c.aRing, aTriangles, cReach);
        // Without triangles here, the area the curve encloses is all out of reach.
        if (!cClipped.aTriangles.empty())
            pSolid.reset(polygonToMesh(cClipped.aPoints, cClipped.aTriangles, cClipped.aWalls, c.cTargetBox));
    } else {
        pSolid.reset(polygonToMesh(c.aRing, aTriangles, getClosedWalls(c.aRing.size()), c.cTargetBox));
    }
    return true;
}

// The solid united with its mirror images, as one level set; each is put into the scene
// only while it is surveyed and converted. False after an error box when the work of a
// conversion, with the target's still to come, is refused.
bool convertCutter(std::unique_ptr<mudbox::Mesh> pSolid, const ZaroDuvInput& c,
                   const openvdb::math::Transform& cTransform, int iResults, openvdb::FloatGrid::Ptr& pCutterGrid) {
    const double dVoxelSize = cTransform.voxelSize()[0];
    TemporaryGeometries cTemporaries;
    // Surveyed once: the check and the conversion read the same survey.
    auto convert = [&](const mudbox::Geometry& cGeometry, openvdb::FloatGrid::Ptr& pGrid) {
        const LevelSetSurvey cSurvey = getLevelSetSurvey(cGeometry, false);
        if (refuseLevelSetWork({&cSurvey, &c.cTargetSurvey}, dVoxelSize, iResults)) return false;
        pGrid = geoToGrid(cGeometry, cTransform, cSurvey);
        return true;
    };
    mudbox::Geometry* pCutter = cTemporaries.add(std::move(pSolid));
    if (!convert(*pCutter, pCutterGrid)) return false;
    for (MirrorDirection eDirection : c.aDirections) {
        mudbox::Geometry* pImage = cTemporaries.add(
            std::unique_ptr<mudbox::Mesh>(mirrorMesh(*pCutter->CurrentLevel(), *c.pCamera, c.vCenter, eDirection)));
        openvdb::FloatGrid::Ptr pImageGrid;
        if (!convert(*pImage, pImageGrid)) return false;
        combineLevelSets(*pCutterGrid, *pImageGrid, BoolUnion);
        TemporaryGeometries::remove(pImage);
    }
    TemporaryGeometries::remove(pCutter);
    return true;
}

// The target less the cutter as one result named sName; with bSplit, the part outside
// the cutter (sName + "_splitA") and the part inside it (sName + "_splitB"). Every
// result is made and tested before the first operation runs, so an error box never
// leaves one part applied.
void cutOrSplit(const ZaroDuvInput& c, openvdb::FloatGrid::Ptr pCutterGrid, const openvdb::math::Transform& cTransform,
                const QString& sName, bool bSplit, bool bReplace) {
    openvdb::FloatGrid::Ptr pTargetGrid = geoToGrid(*c.pTarget, cTransform, c.cTargetSurvey);
    const InputShells cTargetShells{c.pTarget};

    if (!bSplit) {
        combineLevelSets(*pTargetGrid, *pCutterGrid, BoolDifference);
        pCutterGrid.reset();
        mudbox::Vector vPosition;
        ResultGeometry pResult = meshResult(*pTargetGrid, sName, vPosition, cTargetShells);
        pTargetGrid.reset();
        if (pResult) addResult(pResult, vPosition, c.pTarget, nullptr, bReplace);
        return;
    }

    openvdb::FloatGrid::Ptr pTargetCopy = pTargetGrid->deepCopy();
    openvdb::FloatGrid::Ptr pCutterCopy = pCutterGrid->deepCopy();

    combineLevelSets(*pTargetGrid, *pCutterGrid, BoolDifference);
    pCutterGrid.reset();
    mudbox::Vector vPositionA;
    ResultGeometry pPartA = meshResult(*pTargetGrid, sName + msg::kSplitASuffix, vPositionA, cTargetShells);
    pTargetGrid.reset();
    if (!pPartA) return;

    combineLevelSets(*pTargetCopy, *pCutterCopy, BoolIntersection);
    pCutterCopy.reset();
    mudbox::Vector vPositionB;
    ResultGeometry pPartB = meshResult(*pTargetCopy, sName + msg::kSplitBSuffix, vPositionB, cTargetShells);
    pTargetCopy.reset();
    if (!pPartB) return;

    if (addResult(pPartA, vPositionA, c.pTarget, nullptr, false))
        addResult(pPartB, vPositionB, c.pTarget, nullptr, bReplace);
}

}  // namespace

void ZideRarez::doZaroDuv() {
    const double dVoxelSize = getVoxelSize(ui->spin_density->value());
    const bool bReplace = ui->chk_replace->isChecked();
    const bool bSplit = ui->chk_zaroduv_split->isChecked();
    const int iResults = bSplit ? 2 : 1;

    ZaroDuvInput cInput;
    cInput.aDirections = getMirrorDirections(ui->cbo_zaroduv_mirror->currentText());
    if (!readZaroDuvInput(dVoxelSize, iResults, cInput)) return;
    const QString sName = resultName(*cInput.pTarget, msg::kZaroDuvSuffix);
    const openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);

    std::unique_ptr<mudbox::Mesh> pSolid;
    if (!buildCuttingSolid(cInput, dVoxelSize, pSolid)) return;
    // Null when the cutter does not reach the target: it then cuts nothing.
    openvdb::FloatGrid::Ptr pCutterGrid;
    if (pSolid && !convertCutter(std::move(pSolid), cInput, *pTransform, iResults, pCutterGrid)) return;
    // No temporary geometry is in the scene from here on.
    if (!pCutterGrid) pCutterGrid = emptyLevelSet(*pTransform);
    cutOrSplit(cInput, std::move(pCutterGrid), *pTransform, sName, bSplit, bReplace);
}
