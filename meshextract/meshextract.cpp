#include "meshextract/meshextract.h"

// Placeholder until the window lands.
void showMeshExtract() {}
