/*
 * Turns a command's final level set into a geometry and hands it to the scene. meshResult builds
 * it through gridToGeo. addResult gives it to a DynaGeo operation. pResult owns the geometry until
 * that operation has run, so call meshResult first, then addResult with its result and position.
 */
#include "ziderarez/results.h"

#include "common/errorbox.h"
#include "common/messages.h"
#include "common/operationframe.h"
#include "ziderarez/dynageo.h"
#include "ziderarez/levelset.h"

ResultGeometry meshResult(const openvdb::FloatGrid& cGrid, const QString& sName, mudbox::Vector& vPosition,
                          const InputShells& cInputs) {
    vPosition = mudbox::Vector(0.0f, 0.0f, 0.0f);
    ResultGeometry pResult(gridToGeo(cGrid, sName, vPosition, cInputs));
    if (!pResult) showErrorBox(msg::kNoMeshProduced);
    return pResult;
}

bool addResult(ResultGeometry& pResult, const mudbox::Vector& vPosition, mudbox::Geometry* pSourceA,
               mudbox::Geometry* pSourceB, bool bReplace) {
    mudbox::Geometry* pTarget = pResult.get();
    // If the operation fails, pResult still owns the geometry and frees it in the caller.
    if (!runOperation<DynaGeo>(
            [&](DynaGeo& op) { return op.addToScene(pTarget, vPosition, pSourceA, pSourceB, bReplace); }))
        return false;
    pResult.release();  // the scene keeps it from now on
    return true;
}
