// The undoable operation that adds an "ExtractedMesh" geometry to the scene: apply adds
// it, puts its pivot at its world-space centre and makes it active; revert takes it out.
#pragma once

#include "common/targetgeometryoperation.h"

class ExtractedGeo : public TargetGeometryOperation<ExtractedGeo> {
public:
    static mudbox::ClassDesc s_cMyClass;
};
