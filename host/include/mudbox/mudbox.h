// The stand-in host SDK in one include.
#pragma once

#include "mudbox/array.h"
#include "mudbox/camera.h"
#include "mudbox/curve.h"
#include "mudbox/geometry.h"
#include "mudbox/kernel.h"
#include "mudbox/math.h"
#include "mudbox/mesh.h"
#include "mudbox/node.h"
#include "mudbox/scene.h"
#include "mudbox/stream.h"
