// The undoable operation that puts a sweep's result geometry into the scene.
#pragma once

#include "common/targetgeometryoperation.h"

// Apply adds the geometry, puts its pivot at its world-space centre and makes it
// active; revert takes it out again. Record: target reference, then state.
class SweepGeo : public TargetGeometryOperation<SweepGeo> {
public:
    static mudbox::ClassDesc s_cMyClass;
};
