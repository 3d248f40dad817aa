#include "ziderarez/levelsetwork.h"

#include "common/errorbox.h"
#include "common/memorybudget.h"
#include "common/messages.h"

namespace {

// What keeps the surveyed inputs from OpenVDB at dVoxelSize, or empty.
QString getLevelSetInputFault(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize) {
    for (const LevelSetSurvey* pInput : aInputs) {
        // An object without faces is the empty set: each command carries on with it.
        if (pInput->iFaces == 0) continue;
        if (!pInput->sFault.isEmpty()) return pInput->sFault;
        if (!isInIndexRange(pInput->vMin, pInput->vMax, dVoxelSize)) return msg::kObjectOutOfRange;
    }
    return QString();
}

// The work's bytes as far as they decide it: with quick surveys, every band taken as its
// whole box, the most its bound can be. Work that fits even so needs no closer look;
// otherwise the bands are measured face by face and decide. The answer is the one the
// measured bands give either way.
std::uint64_t getDecidingBytes(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize, int iResults) {
    const std::uint64_t iBytes = getLevelSetWorkBytes(aInputs, dVoxelSize, iResults);
    if (isMemoryAvailable(iBytes)) return iBytes;
    std::vector<LevelSetSurvey> aMeasured;
    aMeasured.reserve(aInputs.size());  // the pointers below stay valid
    std::vector<const LevelSetSurvey*> aClose;
    for (const LevelSetSurvey* pInput : aInputs) {
        if (pInput->iFaces > 0 && !pInput->isBandMeasured() && pInput->pGeometry) {
            aMeasured.push_back(getLevelSetSurvey(*pInput->pGeometry));
            aClose.push_back(&aMeasured.back());
        } else {
            aClose.push_back(pInput);
        }
    }
    return getLevelSetWorkBytes(aClose, dVoxelSize, iResults);
}

}  // namespace

bool refuseLevelSetWork(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize, int iResults) {
    const QString sFault = getLevelSetInputFault(aInputs, dVoxelSize);
    if (!sFault.isEmpty()) {
        showErrorBox(sFault);
        return true;
    }
    return refuseUnlessMemoryAvailable(getDecidingBytes(aInputs, dVoxelSize, iResults));
}
