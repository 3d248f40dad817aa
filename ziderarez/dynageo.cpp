#include "ziderarez/dynageo.h"

#include <cstdint>

#include "common/errorbox.h"
#include "common/meshhelpers.h"

ORVANTA_REGISTER_OPERATION(DynaGeo);

bool DynaGeo::addToScene(mudbox::Geometry* pTarget, mudbox::Vector vTargetPosition, mudbox::Geometry* pSourceA,
                         mudbox::Geometry* pSourceB, bool bReplace) {
    if (!pTarget) {
        showErrorBox(QStringLiteral("A target geometry must be provided."));
        return false;
    }
    if (!pSourceA) {
        showErrorBox(QStringLiteral("A source geometry must be provided."));
        return false;
    }
    state = 0;
    target = pTarget;
    targetPosition = vTargetPosition;
    sourceACenter = getWorldSpaceCenter(*pSourceA);
    if (pSourceB) sourceBCenter = getWorldSpaceCenter(*pSourceB);
    sourceA = pSourceA;
    sourceB = pSourceB;
    replaceSource = bReplace;
    return handToHost();
}

bool DynaGeo::addToScene(mudbox::Geometry* pTarget, mudbox::Vector vTargetPosition, mudbox::Geometry* pSourceA,
                         bool bReplace) {
    return addToScene(pTarget, vTargetPosition, pSourceA, nullptr, bReplace);
}

void DynaGeo::Serialize(mudbox::Stream& s) {
    serializeGeometry(s, target);
    serializeBytes(s, targetPosition);
    serializeGeometry(s, sourceA);
    serializeBytes(s, sourceACenter);
    serializeGeometry(s, sourceB);
    serializeBytes(s, sourceBCenter);
    // One byte, read as any non-zero value meaning true: a stream may carry a byte
    // that is no valid bool.
    std::uint8_t iReplace = replaceSource ? 1 : 0;
    serializeBytes(s, iReplace);
    replaceSource = iReplace != 0;
    serializeBytes(s, state);
}

void DynaGeo::doIt() {
    if (!target) return;  // nothing to put in the sources' place: leave them be
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    mudbox::Geometry* aSources[2] = {sourceA, sourceB};
    for (mudbox::Geometry* pSource : aSources) {
        if (!pSource) continue;
        if (replaceSource) {
            pScene->RemoveGeometry(pSource);
        } else {
            pSource->SetVisible(false);
            pSource->SetLocked(true);
        }
    }
    pScene->AddGeometry(target, false);
    target->Transformation()->SetPosition(targetPosition);
    pScene->SetActiveGeometry(target);
}

void DynaGeo::undoIt() {
    if (!target) return;
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    pScene->RemoveGeometry(target);
    mudbox::Geometry* aSources[2] = {sourceA, sourceB};
    const mudbox::Vector aCenters[2] = {sourceACenter, sourceBCenter};
    for (int i = 0; i < 2; ++i) {
        mudbox::Geometry* pSource = aSources[i];
        if (!pSource) continue;
        if (replaceSource) {
            pScene->AddGeometry(pSource, false);
            pSource->Transformation()->SetPosition(aCenters[i]);
        } else {
            pSource->SetVisible(true);
            pSource->SetLocked(false);
        }
    }
    if (sourceA) pScene->SetActiveGeometry(sourceA);
}
