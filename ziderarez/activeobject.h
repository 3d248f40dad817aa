// The object a voxel command works on.
#pragma once

#include <mudbox/mudbox.h>

// The scene's active geometry when it is closed. Otherwise null, after an error box:
// sNoObjectMessage without an active geometry, "Geometry must be closed to process."
// for an open one.
mudbox::Geometry* getClosedActiveGeometry(const char* sNoObjectMessage);
