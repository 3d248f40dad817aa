// ZaroDuv: cuts the active object with the solid of a view curve (and its mirror
// images), or splits it into the parts outside and inside that solid.
#include <openvdb/tools/Composite.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <memory>
#include <vector>

#include "common/errorbox.h"
#include "common/hostmesh.h"
#include "ui_ziderarezform.h"
#include "ziderarez/activeobject.h"
#include "ziderarez/levelsetcheck.h"
#include "ziderarez/results.h"
#include "ziderarez/temporarygeometries.h"
#include "ziderarez/ziderarezwindow.h"

namespace {

// Centre of the world box of the geometry's current level; the origin without one.
mudbox::Vector worldBoxCenter(const mudbox::Geometry& cGeometry) {
    mudbox::AxisAlignedBoundingBox cBox;
    if (const mudbox::Mesh* pLevel = cGeometry.CurrentLevel())
        cBox = pLevel->BoundingBox().Transform(cGeometry.Transformation()->ForwardMatrix());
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
    // The target is checked before its box shapes the cutter; every conversion after it
    // is checked again with the target still to come.
    const int iResults = bSplit ? 2 : 1;
    if (refuseLevelSetWork({pTarget}, dVoxelSize, iResults)) return;
    QList<mudbox::Vector> aPoints;
    for (unsigned int i = 0; i < pCurve->ControlPointCount(); ++i) aPoints.append(pCurve->ControlPointPosition(i));
    const QString sName = resultName(*pTarget, QStringLiteral("-zaroduv"));

    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);

    openvdb::FloatGrid::Ptr pCutterGrid;
    {
        TemporaryGeometries cTemporaries;
        mudbox::Geometry* pCutter = cTemporaries.add(std::unique_ptr<mudbox::Mesh>(curveToMesh(aPoints, *pTarget)));
        if (refuseLevelSetWork({pTarget}, dVoxelSize, iResults, pCutter)) return;
        pCutterGrid = geoToGrid(*pCutter, *pTransform);

        const mudbox::Camera& cCamera = *pScene->ActiveCamera();
        const mudbox::Vector vCenter = worldBoxCenter(*pTarget);
        std::vector<MirrorDirection> aDirections;
        if (sMirror == QLatin1String("X") || sMirror == QLatin1String("XY")) aDirections.push_back(MirrorX);
        if (sMirror == QLatin1String("Y") || sMirror == QLatin1String("XY")) aDirections.push_back(MirrorY);
        if (sMirror == QLatin1String("XY")) aDirections.push_back(MirrorXY);
        for (MirrorDirection eDirection : aDirections) {
            mudbox::Geometry* pImage = cTemporaries.add(
                std::unique_ptr<mudbox::Mesh>(mirrorMesh(*pCutter->CurrentLevel(), cCamera, vCenter, eDirection)));
            if (refuseLevelSetWork({pTarget}, dVoxelSize, iResults, pImage)) return;
            openvdb::FloatGrid::Ptr pImageGrid = geoToGrid(*pImage, *pTransform);
            openvdb::tools::csgUnion(*pCutterGrid, *pImageGrid, true, false);
            TemporaryGeometries::remove(pImage);
        }
        TemporaryGeometries::remove(pCutter);
    }
    // No temporary geometry is in the scene from here on.

    openvdb::FloatGrid::Ptr pTargetGrid = geoToGrid(*pTarget, *pTransform);

    if (!bSplit) {
        openvdb::tools::csgDifference(*pTargetGrid, *pCutterGrid, true, false);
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

    openvdb::tools::csgDifference(*pTargetGrid, *pCutterGrid, true, false);
    pCutterGrid.reset();
    mudbox::Vector vPositionA;
    ResultGeometry pPartA = meshResult(*pTargetGrid, sName + QStringLiteral("_splitA"), vPositionA);
    pTargetGrid.reset();
    if (!pPartA) return;

    openvdb::tools::csgIntersection(*pTargetCopy, *pCutterCopy, true, false);
    pCutterCopy.reset();
    mudbox::Vector vPositionB;
    ResultGeometry pPartB = meshResult(*pTargetCopy, sName + QStringLiteral("_splitB"), vPositionB);
    pTargetCopy.reset();
    if (!pPartB) return;

    if (addResult(pPartA, vPositionA, pTarget, nullptr, false)) addResult(pPartB, vPositionB, pTarget, nullptr, bReplace);
}
