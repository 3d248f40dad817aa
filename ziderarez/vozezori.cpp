// VozeZori: union, difference or intersection of objects A and B through level sets.
#include <QCheckBox>
#include <QSpinBox>
#include <memory>

#include "common/errorbox.h"
#include "common/hostmesh.h"
#include "common/meshhelpers.h"
#include "common/messages.h"
#include "ui_ziderarezform.h"
#include "ziderarez/levelsetcsg.h"
#include "ziderarez/levelsetwork.h"
#include "ziderarez/results.h"
#include "ziderarez/ziderarezwindow.h"

// Makes the union, difference or intersection of objects A and B through level sets and adds it to
// the scene. Every check runs before any grid is built: both slots must resolve, hold two
// different objects, both closed, and the level-set work must not be refused. Both objects are
// converted with one transform, so their grids share one voxel lattice. B's grid is combined into
// A's, and each grid is released as soon as nothing reads it again.
void ZideRarez::doBoolean(BoolType eType) {
    const double dVoxelSize = getVoxelSize(ui->spin_density->value());
    const bool bReplace = ui->chk_replace->isChecked();

    // Objects that were deleted or left the scene since they were chosen count as unset.
    mudbox::Geometry* pA = refObjectA();
    mudbox::Geometry* pB = refObjectB();
    if (!pA || !pB) {
        showErrorBox(msg::kAddTwoObjects);
        return;
    }
    if (pA == pB) {
        showErrorBox(msg::kAddTwoDifferentObjects);
        return;
    }
    if (!isGeoClosed(*pA) || !isGeoClosed(*pB)) {
        showErrorBox(msg::kGeometryNotClosed);
        return;
    }
    // Each survey is made once and read both by the check and by the conversion.
    const LevelSetSurvey cSurveyA = getLevelSetSurvey(*pA, false), cSurveyB = getLevelSetSurvey(*pB, false);
    if (refuseLevelSetWork({&cSurveyA, &cSurveyB}, dVoxelSize)) return;
    const QString sName = resultName(*pA, msg::kBooleanSuffix);

    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);
    openvdb::FloatGrid::Ptr pGridA = ::geoToGrid(*pA, *pTransform, cSurveyA);
    openvdb::FloatGrid::Ptr pGridB = ::geoToGrid(*pB, *pTransform, cSurveyB);
    combineLevelSets(*pGridA, *pGridB, eType);
    pGridB.reset();

    mudbox::Vector vPosition;
    ResultGeometry pResult = meshResult(*pGridA, sName, vPosition, InputShells{pA, pB});
    pGridA.reset();
    // The slots are cleared only once the result is added, so a failed press keeps A and B chosen.
    if (!pResult || !addResult(pResult, vPosition, pA, pB, bReplace)) return;
    clearRefObjectA();
    clearRefObjectB();
    mudbox::TheKernel()->Interface()->RefreshUI();
}
