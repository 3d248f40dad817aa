#include "objectalign/alignedgeo.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/errorbox.h"
#include "common/messages.h"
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

// The scene's geometries by node id, the first in scene order for an id that several
// carry: built once per record, apply or revert, so the work grows with the scene and
// the objects moved, not with their product.
std::unordered_map<int, mudbox::Geometry*> getGeometriesById() {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    const unsigned int n = pScene->GeometryCount();
    std::unordered_map<int, mudbox::Geometry*> aById;
    aById.reserve(n);
    for (unsigned int j = 0; j < n; ++j) {
        mudbox::Geometry* pGeometry = pScene->Geometry(j);
        aById.emplace(static_cast<int>(pGeometry->ID()), pGeometry);
    }
    return aById;
}

}  // namespace

bool AlignedGeo::alignToTarget(mudbox::Store<int> aIds, mudbox::Vector vTarget, AlignType eAxis) {
    geometryIds = std::move(aIds);
    alignType = eAxis;

    // Keep the two lists in step: an id whose object is not in the scene has no
    // position to record, so it is dropped rather than left without one; so is an id
    // given again (its object is taken out of the look-up once recorded).
    mudbox::Store<int> aFound("unknown");
    mudbox::Store<mudbox::Vector> aPositions("unknown");
    std::unordered_map<int, mudbox::Geometry*> aById = getGeometriesById();
    for (int iId : geometryIds) {
        const auto it = aById.find(iId);
        if (it == aById.end()) continue;
        aFound.Add(iId);
        aPositions.Add(it->second->Transformation()->Position());
        aById.erase(it);
    }
    geometryIds = std::move(aFound);
    if (geometryIds.IsEmpty()) {
        showErrorBox(msg::kNoSelectedGeometry);
        return false;
    }
    oldPositions = std::move(aPositions);
    targetPosition = vTarget;
    return handToHost();
}

template <class F>
void AlignedGeo::placeRecorded(F fPosition) {
    const std::unordered_map<int, mudbox::Geometry*> aById = getGeometriesById();
    // Never read past the positions held, whatever the lists hold.
    const std::size_t iCount = std::min(geometryIds.ItemCount(), oldPositions.ItemCount());
    for (std::size_t i = 0; i < iCount; ++i) {
        const auto it = aById.find(geometryIds[i]);
        if (it != aById.end()) it->second->Transformation()->SetPosition(fPosition(i));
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
    // 0 is the null reference: no node carries it. An id given twice would have two
    // positions to go back to.
    std::unordered_set<int> aSeen;
    aSeen.reserve(geometryIds.ItemCount());
    for (int iId : geometryIds)
        if (iId == 0 || !aSeen.insert(iId).second) return false;
    for (const mudbox::Vector& v : oldPositions)
        if (!isFiniteVector(v)) return false;
    return true;
}
