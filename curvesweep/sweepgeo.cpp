/*
 * Registers SweepGeo through ORVANTA_REGISTER_OPERATION; TargetGeometryOperation supplies its
 * behaviour.
 */
#include "curvesweep/sweepgeo.h"

ORVANTA_REGISTER_OPERATION(SweepGeo);
