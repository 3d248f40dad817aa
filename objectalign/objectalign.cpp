#include "objectalign/objectalign.h"

// Placeholder until the window lands.
void showObjectAlign() {}
