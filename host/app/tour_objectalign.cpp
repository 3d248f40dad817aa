#include "tour.h"

// The ObjectAlign steps of the tour.
void tourObjectAlign(Tour&) {}
