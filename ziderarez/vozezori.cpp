#include "ziderarez/ziderarezwindow.h"

// Placeholder until VozeZori lands.
void ZideRarez::doBoolean(BoolType) {}
