// DynaGeo: the undoable operation through which every voxel-tool result enters the
// scene.
//
// Apply takes the one or two sources out of the scene (replace) or sets them aside
// through their two source switches (keep), adds the target, moves it to the recorded
// position and makes it active. Revert takes the target out and brings the sources
// back; in replace mode a source returns with its position set to the world-space
// vertex centre recorded by addToScene. The operation owns none of its geometries.
//
// Record: target, targetPosition, sourceA, sourceACenter, sourceB, sourceBCenter,
// replaceSource (1 byte), state.
#pragma once

#include <mudbox/mudbox.h>

#include "common/operationframe.h"

class DynaGeo : public OperationFrame<DynaGeo> {
    friend class OperationFrame<DynaGeo>;

public:
    bool replaceSource = false;
    mudbox::Geometry* target = nullptr;
    mudbox::Geometry* sourceA = nullptr;
    mudbox::Geometry* sourceB = nullptr;  // null when there is only one source
    mudbox::Vector targetPosition;
    mudbox::Vector sourceACenter;
    mudbox::Vector sourceBCenter;

    static mudbox::ClassDesc s_cMyClass;

    // Records the arguments and hands the operation to the host, which applies it.
    // Returns false, after an error box, for a null target or a null first source;
    // nothing is recorded then and the host is not called.
    bool addToScene(mudbox::Geometry* pTarget, mudbox::Vector vTargetPosition, mudbox::Geometry* pSourceA,
                    mudbox::Geometry* pSourceB, bool bReplace);
    bool addToScene(mudbox::Geometry* pTarget, mudbox::Vector vTargetPosition, mudbox::Geometry* pSourceA,
                    bool bReplace);

    void Serialize(mudbox::Stream& s) override;

private:
    // A record whose references did not resolve holds null pointers: without a target
    // apply and revert change nothing; a missing source is skipped.
    void doIt();
    void undoIt();
};
