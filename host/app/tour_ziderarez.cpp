#include "tour.h"

// The ZideRarez steps of the tour.
void tourZideRarez(Tour&) {}
