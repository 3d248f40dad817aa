// DynaGeo: the undoable operation through which every voxel-tool result enters the
// scene.
//
// Apply takes the one or two sources out of the scene (replace) or sets them aside
// through their two source switches (keep), adds the target, moves it to the recorded
// position and makes it active. Revert takes the target out, brings the sources back
// and makes the first source active. The operation owns none of its geometries.
//
// Exact revert: every apply notes, for each source, whether it was in the scene, its
// position and its two switch values, and revert puts exactly those back (a source
// that another applied operation had already set aside or taken out stays so). An
// operation read back from a record has no such notes until it applies: reverting it
// first brings a replaced source back at its recorded world-space vertex centre, and a
// kept one back visible and unlocked.
//
// Record: target, targetPosition, sourceA, sourceACenter, sourceB, sourceBCenter,
// replaceSource (1 byte), state. A record without a target or first source, with a
// target that is also a source, with a vector that is not finite or a flag byte other
// than 0 or 1 is inert, as is one whose reading failed (common/operationframe.h).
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
    mudbox::Geometry* addedGeometry() const { return target; }

    // Records the arguments and hands the operation to the host, which applies it.
    // Returns false, after an error box, for a null target or a null first source;
    // nothing is recorded then and the host is not called.
    bool addToScene(mudbox::Geometry* pTarget, mudbox::Vector vTargetPosition, mudbox::Geometry* pSourceA,
                    mudbox::Geometry* pSourceB, bool bReplace);
    bool addToScene(mudbox::Geometry* pTarget, mudbox::Vector vTargetPosition, mudbox::Geometry* pSourceA,
                    bool bReplace);

private:
    // What apply found on a source.
    struct SourceState {
        bool bInScene = false;
        mudbox::Vector vPosition;
        bool bVisible = true;
        bool bLocked = false;
    };

    void serializeRecord(mudbox::Stream& s);
    bool isRecordSound() const;

    // Without a target apply and revert change nothing; a missing source is skipped.
    void doIt();
    void undoIt();

    // Whether aBefore holds what the last apply found (never for a record read back
    // that has not applied since).
    bool m_bKnowsBefore = false;
    SourceState m_aBefore[2];
};
