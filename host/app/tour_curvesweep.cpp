#include "tour.h"

// The CurveSweep steps of the tour.
void tourCurveSweep(Tour&) {}
