/*
 * Expands ORVANTA_REGISTER_OPERATION for ExtractedGeo, whose behaviour comes from
 * TargetGeometryOperation.
 */
#include "meshextract/extractedgeo.h"

ORVANTA_REGISTER_OPERATION(ExtractedGeo);
