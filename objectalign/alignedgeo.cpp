#include "objectalign/alignedgeo.h"

#include <algorithm>
#include <utility>

#include "common/errorbox.h"
#include "common/vectorhelpers.h"

ORVANTA_REGISTER_OPERATION(AlignedGeo);

mudbox::Vector getAlignedPosition(const mudbox::Vector& vOld, const mudbox::Vector& vTarget, AlignType eAxis) {
    mudbox::Vector v = vOld;
    switch (eAxis) {
        case AlignX: v.x = vTarget.x; break;
        case AlignY: v.y = vTarget.y; break;
        case AlignZ: v.z = vTarget.z; break;
        default: v = vTarget; break;
    }
    return v;
}

namespace {

int nodeId(const mudbox::Geometry* pGeometry) { return static_cast<int>(pGeometry->ID()); }

}  // namespace

bool AlignedGeo::alignToTarget(mudbox::Store<int> aIds, mudbox::Vector vTarget, AlignType eAxis) {
    geometryIds = std::move(aIds);
    alignType = eAxis;

    // Keep the two lists in step: an id whose object is not in the scene has no
    // position to record, so it is dropped rather than left without one.
    mudbox::Store<int> aFound("unknown");
    mudbox::Store<mudbox::Vector> aPositions("unknown");
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    const unsigned int n = pScene->GeometryCount();
    for (int iId : geometryIds) {
        for (unsigned int j = 0; j < n; ++j) {
            mudbox::Geometry* pGeometry = pScene->Geometry(j);
            if (nodeId(pGeometry) != iId) continue;
            aFound.Add(iId);
            aPositions.Add(pGeometry->Transformation()->Position());
            break;
        }
    }
    geometryIds = std::move(aFound);
    if (geometryIds.IsEmpty()) {
        showErrorBox(QStringLiteral("A selected geometry must be provided."));
        return false;
    }
    oldPositions = std::move(aPositions);
    targetPosition = vTarget;
    return handToHost();
}

template <class F>
void AlignedGeo::placeRecorded(F fPosition) {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    const unsigned int n = pScene->GeometryCount();
    // Never read past the positions held, whatever the lists hold.
    const std::size_t iCount = std::min(geometryIds.ItemCount(), oldPositions.ItemCount());
    for (std::size_t i = 0; i < iCount; ++i) {
        for (unsigned int j = 0; j < n; ++j) {
            mudbox::Geometry* pGeometry = pScene->Geometry(j);
            if (nodeId(pGeometry) == geometryIds[i]) pGeometry->Transformation()->SetPosition(fPosition(i));
        }
    }
}

void AlignedGeo::doIt() {
    placeRecorded([this](std::size_t i) { return getAlignedPosition(oldPositions[i], targetPosition, alignType); });
}

void AlignedGeo::undoIt() {
    placeRecorded([this](std::size_t i) { return oldPositions[i]; });
}

void AlignedGeo::serializeRecord(mudbox::Stream& s) {
    serializeList(s, geometryIds);
    serializeList(s, oldPositions);
    serializeBytes(s, targetPosition.x);
    serializeBytes(s, targetPosition.y);
    serializeBytes(s, targetPosition.z);
    serializeBytes(s, state);
}

bool AlignedGeo::isRecordSound() const {
    if (geometryIds.ItemCount() != oldPositions.ItemCount() || !isFiniteVector(targetPosition)) return false;
    // 0 is the null reference: no node carries it.
    for (int iId : geometryIds)
        if (iId == 0) return false;
    for (const mudbox::Vector& v : oldPositions)
        if (!isFiniteVector(v)) return false;
    return true;
}
