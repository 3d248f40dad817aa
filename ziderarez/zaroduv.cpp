#include "ziderarez/ziderarezwindow.h"

// Placeholder until ZaroDuv lands.
void ZideRarez::doZaroDuv() {}
