// ZoraZore: remeshes the active closed object through a level set.
#include <QCheckBox>
#include <QSpinBox>
#include <memory>

#include "common/hostmesh.h"
#include "common/messages.h"
#include "ui_ziderarezform.h"
#include "ziderarez/activeobject.h"
#include "ziderarez/levelsetwork.h"
#include "ziderarez/results.h"
#include "ziderarez/ziderarezwindow.h"

void ZideRarez::doZoraZore() {
    const double dVoxelSize = getVoxelSize(ui->spin_density->value());
    const bool bReplace = ui->chk_replace->isChecked();

    mudbox::Geometry* pSource = getClosedActiveGeometry(msg::kSelectObjectToZoraZore);
    if (!pSource) return;
    const LevelSetSurvey cSurvey = getLevelSetSurvey(*pSource, false);
    if (refuseLevelSetWork({&cSurvey}, dVoxelSize)) return;
    const QString sName = resultName(*pSource, msg::kZoraZoreSuffix);

    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);
    openvdb::FloatGrid::Ptr pGrid = ::geoToGrid(*pSource, *pTransform, cSurvey);
    mudbox::Vector vCentroid(0.0f, 0.0f, 0.0f);
    // Owned here until the operation has it: a result no operation takes is deleted,
    // also when an exception passes.
    ResultGeometry pResult(::gridToGeo(*pGrid, sName, vCentroid, InputShells{pSource}));
    pGrid.reset();

    // An empty result (null) is refused by the operation with its own message.
    addResult(pResult, vCentroid, pSource, nullptr, bReplace);
}
