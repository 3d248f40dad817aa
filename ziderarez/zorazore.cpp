#include <QCheckBox>
#include <QSpinBox>
#include <memory>

#include "common/hostmesh.h"
#include "ui_ziderarezform.h"
#include "ziderarez/activeobject.h"
#include "ziderarez/levelsetcheck.h"
#include "ziderarez/results.h"
#include "ziderarez/ziderarezwindow.h"

void ZideRarez::doZoraZore() {
    const double dVoxelSize = getVoxelSize(ui->spin_density->value());
    const bool bReplace = ui->chk_replace->isChecked();

    mudbox::Geometry* pSource = getClosedActiveGeometry(QStringLiteral("Please select 1 object to ZoraZore."));
    if (!pSource || refuseLevelSetWork({pSource}, dVoxelSize)) return;
    const QString sName = resultName(*pSource, QStringLiteral("-zorazore"));

    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);
    openvdb::FloatGrid::Ptr pGrid = geoToGrid(*pSource, *pTransform);
    mudbox::Vector vCentroid(0.0f, 0.0f, 0.0f);
    // Owned here until the operation has it: a result no operation takes is deleted,
    // also when an exception passes.
    ResultGeometry pResult(gridToGeo(*pGrid, sName, vCentroid, InputShells{pSource}));
    pGrid.reset();

    // An empty result (null) is refused by the operation with its own message.
    addResult(pResult, vCentroid, pSource, nullptr, bReplace);
}
