// VozeZori: union, difference or intersection of objects A and B through level sets.
#include <QCheckBox>
#include <QSpinBox>
#include <memory>

#include "common/errorbox.h"
#include "common/hostmesh.h"
#include "common/meshhelpers.h"
#include "ui_ziderarezform.h"
#include "ziderarez/levelsetcheck.h"
#include "ziderarez/levelsetcsg.h"
#include "ziderarez/results.h"
#include "ziderarez/ziderarezwindow.h"

void ZideRarez::doBoolean(BoolType eType) {
    const double dVoxelSize = getVoxelSize(ui->spin_density->value());
    const bool bReplace = ui->chk_replace->isChecked();

    // Objects that were deleted or left the scene since they were chosen count as unset.
    mudbox::Geometry* pA = refObjectA();
    mudbox::Geometry* pB = refObjectB();
    if (!pA || !pB) {
        showErrorBox(QStringLiteral("Please add 2 objects to boolean."));
        return;
    }
    if (pA == pB) {
        showErrorBox(QStringLiteral("Please add 2 different objects."));
        return;
    }
    if (!isGeoClosed(*pA) || !isGeoClosed(*pB)) {
        showErrorBox(QStringLiteral("Geometry must be closed to process."));
        return;
    }
    if (refuseLevelSetWork({pA, pB}, dVoxelSize)) return;
    const QString sName = resultName(*pA, QStringLiteral("-boolean"));

    openvdb::math::Transform::Ptr pTransform = openvdb::math::Transform::createLinearTransform(dVoxelSize);
    openvdb::FloatGrid::Ptr pGridA = geoToGrid(*pA, *pTransform);
    openvdb::FloatGrid::Ptr pGridB = geoToGrid(*pB, *pTransform);
    combineLevelSets(*pGridA, *pGridB, eType);
    pGridB.reset();

    mudbox::Vector vPosition;
    ResultGeometry pResult = meshResult(*pGridA, sName, vPosition, InputShells{pA, pB});
    pGridA.reset();
    if (!pResult || !addResult(pResult, vPosition, pA, pB, bReplace)) return;
    clearRefObjectA();
    clearRefObjectB();
    mudbox::TheKernel()->Interface()->RefreshUI();
}
