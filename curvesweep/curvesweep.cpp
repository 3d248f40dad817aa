#include "curvesweep/curvesweep.h"

// Placeholder until the window lands.
void showCurveSweep() {}
