#include "ziderarez/levelsetwork.h"

#include "common/errorbox.h"
#include "common/memorybudget.h"
#include "common/messages.h"

QString getLevelSetInputFault(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize) {
    for (const LevelSetSurvey* pInput : aInputs) {
        // An object without faces is the empty set: each command carries on with it.
        if (pInput->iFaces == 0) continue;
        if (!pInput->sFault.isEmpty()) return pInput->sFault;
        if (!isInIndexRange(pInput->vMin, pInput->vMax, dVoxelSize)) return msg::kObjectOutOfRange;
    }
    return QString();
}

QString getLevelSetWorkFault(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize, int iResults) {
    const QString sFault = getLevelSetInputFault(aInputs, dVoxelSize);
    if (!sFault.isEmpty()) return sFault;
    if (!isMemoryAvailable(getLevelSetWorkBytes(aInputs, dVoxelSize, iResults))) return getMemoryMessage();
    return QString();
}

bool refuseLevelSetWork(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize, int iResults) {
    const QString sFault = getLevelSetInputFault(aInputs, dVoxelSize);
    if (!sFault.isEmpty()) {
        showErrorBox(sFault);
        return true;
    }
    return refuseUnlessMemoryAvailable(getLevelSetWorkBytes(aInputs, dVoxelSize, iResults));
}
