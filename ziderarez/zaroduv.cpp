// ZaroDuv: cuts the active object with the solid of a view curve (and its mirror
// images), or splits it into the parts outside and inside that solid.
#include <openvdb/tools/Composite.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/errorbox.h"
#include "common/meshhelpers.h"
#include "common/operationframe.h"
#include "ui_ziderarezform.h"
#include "ziderarez/dynageo.h"
#include "ziderarez/ziderarezwindow.h"

namespace {

// A result that no operation took is deleted; one that reached the scene belongs to
// the scene.
struct UnusedResultDeleter {
    void operator()(mudbox::Geometry* pGeometry) const {
        if (!mudbox::TheKernel()->Scene()->Contains(pGeometry)) delete pGeometry;
    }
};
using Result = std::unique_ptr<mudbox::Geometry, UnusedResultDeleter>;

// The cutter and mirror-image geometries of one ZaroDuv. They are in the scene only
// while they are converted; on every way out of the command (error box, exception)
// they leave it. The scene keeps a geometry that has been in it alive (for undo) and
// deletes it when it is emptied, so only one that never got in is deleted here.
class TemporaryGeometries {
public:
    TemporaryGeometries() = default;
    TemporaryGeometries(const TemporaryGeometries&) = delete;
    TemporaryGeometries& operator=(const TemporaryGeometries&) = delete;
    ~TemporaryGeometries() {
        mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
        for (const Entry& e : m_aEntries) {
            pScene->RemoveGeometry(e.pGeometry);
            if (!e.bEntered) delete e.pGeometry;
        }
    }

    // A new unnamed geometry with pMesh as its only level, put into the scene.
    mudbox::Geometry* add(std::unique_ptr<mudbox::Mesh> pMesh) {
        mudbox::SubdivisionLevel* pLevel = dynamic_cast<mudbox::SubdivisionLevel*>(pMesh.get());
        std::unique_ptr<mudbox::Node> pNode(mudbox::Geometry::CreateInstances(1));
        mudbox::Geometry* pGeometry = dynamic_cast<mudbox::Geometry*>(pNode.get());
        if (!pLevel || !pGeometry) throw std::runtime_error("The host made no geometry for the cutting solid.");
        m_aEntries.reserve(m_aEntries.size() + 1);
        m_aEntries.push_back({pGeometry, false});
        pNode.release();
        pGeometry->AddLevel(pLevel, false);
        pMesh.release();
        pGeometry->SetCurrentLevel(pLevel);
        m_aEntries.back().bEntered = true;
        mudbox::TheKernel()->Scene()->AddGeometry(pGeometry, false);
        return pGeometry;
    }

    static void remove(mudbox::Geometry* pGeometry) { mudbox::TheKernel()->Scene()->RemoveGeometry(pGeometry); }

private:
    struct Entry {
        mudbox::Geometry* pGeometry;
        bool bEntered;
    };
    std::vector<Entry> m_aEntries;
};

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
    mudbox::Geometry* pTarget = pScene->ActiveGeometry();
    if (!pTarget) {
        showErrorBox(QStringLiteral("Please select 1 object to ZaroDuv."));
        return;
    }
    if (!isGeoClosed(*pTarget)) {
        showErrorBox(QStringLiteral("Geometry must be closed to process."));
        return;
    }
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
    for (unsigned int i = 0; i < pCurve->ControlPointCount(); ++i) aPoints.append(pCurve->ControlPointPosition(i));
    const QString sName = resultName(*pTarget, QStringLiteral("-zaroduv"));

    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);

    openvdb::FloatGrid::Ptr pCutterGrid;
    {
        TemporaryGeometries cTemporaries;
        mudbox::Geometry* pCutter = cTemporaries.add(std::unique_ptr<mudbox::Mesh>(curveToMesh(aPoints, *pTarget)));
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
        mudbox::Vector vPosition(0.0f, 0.0f, 0.0f);
        Result pResult(gridToGeo(*pTargetGrid, sName, vPosition));
        pTargetGrid.reset();
        if (!pResult) {
            showErrorBox(QStringLiteral("Your action didn't produce a mesh."));
            return;
        }
        mudbox::Geometry* pResultGeometry = pResult.get();
        if (runOperation<DynaGeo>(
                [&](DynaGeo& op) { return op.addToScene(pResultGeometry, vPosition, pTarget, bReplace); }))
            pResult.release();  // the scene keeps it from now on
        return;
    }

    // Both parts are made and tested before either operation runs, so an error box
    // never leaves one part applied.
    openvdb::FloatGrid::Ptr pTargetCopy = pTargetGrid->deepCopy();
    openvdb::FloatGrid::Ptr pCutterCopy = pCutterGrid->deepCopy();

    openvdb::tools::csgDifference(*pTargetGrid, *pCutterGrid, true, false);
    pCutterGrid.reset();
    mudbox::Vector vPositionA(0.0f, 0.0f, 0.0f);
    Result pPartA(gridToGeo(*pTargetGrid, sName + QStringLiteral("_splitA"), vPositionA));
    pTargetGrid.reset();
    if (!pPartA) {
        showErrorBox(QStringLiteral("Your action didn't produce a mesh."));
        return;
    }

    openvdb::tools::csgIntersection(*pTargetCopy, *pCutterCopy, true, false);
    pCutterCopy.reset();
    mudbox::Vector vPositionB(0.0f, 0.0f, 0.0f);
    Result pPartB(gridToGeo(*pTargetCopy, sName + QStringLiteral("_splitB"), vPositionB));
    pTargetCopy.reset();
    if (!pPartB) {
        showErrorBox(QStringLiteral("Your action didn't produce a mesh."));
        return;
    }

    mudbox::Geometry* pGeometryA = pPartA.get();
    if (!runOperation<DynaGeo>([&](DynaGeo& op) { return op.addToScene(pGeometryA, vPositionA, pTarget, false); }))
        return;
    pPartA.release();
    mudbox::Geometry* pGeometryB = pPartB.get();
    if (runOperation<DynaGeo>([&](DynaGeo& op) { return op.addToScene(pGeometryB, vPositionB, pTarget, bReplace); }))
        pPartB.release();
}
