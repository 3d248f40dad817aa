/*
 * Implements DynaGeo's record, its soundness check, and apply and revert. addToScene fills the
 * fields before the host applies the operation. serializeRecord moves the same fields in one fixed
 * order. doIt takes notes before changing anything, and undoIt prefers those notes over the
 * recorded centres and flags.
 */
#include "ziderarez/dynageo.h"

#include <cstdint>

#include "common/errorbox.h"
#include "common/hostextensions.h"
#include "common/meshhelpers.h"
#include "common/messages.h"
#include "common/vectorhelpers.h"

ORVANTA_REGISTER_OPERATION(DynaGeo);

bool DynaGeo::addToScene(mudbox::Geometry* pTarget, mudbox::Vector vTargetPosition, mudbox::Geometry* pSourceA,
                         mudbox::Geometry* pSourceB, bool bReplace) {
    if (!pTarget) {
        showErrorBox(msg::kNoTargetGeometry);
        return false;
    }
    if (!pSourceA) {
        showErrorBox(msg::kNoSourceGeometry);
        return false;
    }
    // state is reset for each new record. sourceBCenter is overwritten only when there is a second
    // source; without one it keeps what it held.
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

void DynaGeo::serializeRecord(mudbox::Stream& s) {
    // The same routine both writes and reads, so the order of the calls below is the record
    // layout.
    if (!s.IsStoring()) m_bKnowsBefore = false;  // what the record held before is not this scene's
    serializeGeometry(s, target);
    serializeBytes(s, targetPosition);
    serializeGeometry(s, sourceA);
    serializeBytes(s, sourceACenter);
    serializeGeometry(s, sourceB);
    serializeBytes(s, sourceBCenter);
    // The flag travels as one byte. When storing it is 0 or 1; when loading, the byte read
    // replaces it before the check.
    std::uint8_t iReplace = replaceSource ? 1 : 0;
    serializeBytes(s, iReplace);
    if (iReplace > 1) markRecordDamaged();  // no bool is stored as that
    replaceSource = iReplace != 0;
    serializeBytes(s, state);
}

bool DynaGeo::isRecordSound() const {
    // target != sourceB also holds when sourceB is null, because target is already non-null.
    // sourceBCenter must be finite even without a second source.
    return target && sourceA && target != sourceA && target != sourceB && isFiniteVector(targetPosition) &&
           isFiniteVector(sourceACenter) && isFiniteVector(sourceBCenter);
}

void DynaGeo::doIt() {
    if (!target) return;  // nothing to put in the sources' place: leave them be
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    mudbox::Geometry* aSources[2] = {sourceA, sourceB};
    // All notes are taken before any source changes. If sourceA and sourceB are the same geometry,
    // the second note still shows the scene before this apply.
    for (int i = 0; i < 2; ++i) {
        mudbox::Geometry* pSource = aSources[i];
        if (!pSource) continue;
        m_aBefore[i].bInScene = isInScene(pSource);
        m_aBefore[i].vPosition = pSource->Transformation()->Position();
        m_aBefore[i].bVisible = getFirstSourceSwitch(*pSource);
        m_aBefore[i].bLocked = getSecondSourceSwitch(*pSource);
    }
    m_bKnowsBefore = true;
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
        if (m_bKnowsBefore) {
            const SourceState& cBefore = m_aBefore[i];
            // A replaced source is re-added only if apply found it in the scene; one already taken
            // out stays out.
            if (replaceSource && cBefore.bInScene) pScene->AddGeometry(pSource, false);
            pSource->Transformation()->SetPosition(cBefore.vPosition);
            pSource->SetVisible(cBefore.bVisible);
            pSource->SetLocked(cBefore.bLocked);
        } else if (replaceSource) {
            pScene->AddGeometry(pSource, false);
            pSource->Transformation()->SetPosition(aCenters[i]);
        } else {
            pSource->SetVisible(true);
            pSource->SetLocked(false);
        }
    }
    if (sourceA) pScene->SetActiveGeometry(sourceA);
}
