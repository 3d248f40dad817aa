#include "tour.h"

// The ZaroDuv and VozeZori steps of the tour.
void tourZideRarezCuts(Tour&) {}
