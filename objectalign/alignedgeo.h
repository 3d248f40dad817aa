// AlignedGeo: the undoable snap of Object Align. Apply moves each recorded object to
// its recorded position with the chosen coordinates replaced by the target point's;
// revert puts the recorded positions back. Objects are kept by node id and looked up
// in the scene's geometry list at every apply and revert, so an object that has left
// the scene is skipped without a message.
//
// Record (Serialize): geometryIds and oldPositions through the host's list operators
// (4-byte count, then the elements), x, y, z of targetPosition (4 bytes each), state.
// The axis is not part of the record: a read-back operation keeps its own (AlignXYZ
// for one made by the factory).
//
// Guarantees: entry i of oldPositions belongs to entry i of geometryIds; apply and
// revert never read a position beyond those recorded. A record read back with lists
// of unequal lengths, a node id of 0, an id listed twice, or a position or target that
// is not finite is inert, as is one whose reading failed (common/operationframe.h).
// Recording, apply and revert each look the ids up in one table of the scene's
// geometries, so their time grows with the scene plus the objects moved.
#pragma once

#include <cstdint>

#include "common/operationframe.h"

// Which coordinates a snap takes from the target point. Any other value snaps all three.
enum AlignType : std::int32_t { AlignX = 0, AlignY = 1, AlignZ = 2, AlignXYZ = 3 };

// The position vOld with the coordinates eAxis names replaced by vTarget's.
mudbox::Vector getAlignedPosition(const mudbox::Vector& vOld, const mudbox::Vector& vTarget, AlignType eAxis);

class AlignedGeo : public OperationFrame<AlignedGeo> {
public:
    mudbox::Store<int> geometryIds{"unknown"};
    mudbox::Store<mudbox::Vector> oldPositions{"unknown"};
    mudbox::Vector targetPosition;
    AlignType alignType = AlignXYZ;

    static mudbox::ClassDesc s_cMyClass;

    // Takes over aIds, records the current position of each object and hands the
    // operation to the host, which applies it. An id that matches no scene geometry is
    // dropped (with no position recorded for it), and so is an id given again; for an
    // id that several geometries carry, the first in scene order is the one moved.
    // Returns false, after the error box "A selected geometry must be provided.", when
    // no id is left; nothing runs then.
    bool alignToTarget(mudbox::Store<int> aIds, mudbox::Vector vTarget, AlignType eAxis);

    void serializeRecord(mudbox::Stream& s);
    bool isRecordSound() const;

    void doIt();
    void undoIt();

private:
    // Gives the scene geometry carrying recorded id i the position fPosition(i).
    template <class F>
    void placeRecorded(F fPosition);
};
