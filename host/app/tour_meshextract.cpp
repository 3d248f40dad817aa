#include "tour.h"

// The MeshExtract steps of the tour.
void tourMeshExtract(Tour&) {}
