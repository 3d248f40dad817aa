#include "ziderarez/ziderarez.h"

// Placeholder until the window lands.
void showZideRarez() {}
