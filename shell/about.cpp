#include "shell/about.h"

// Placeholder until the window lands.
void showAbout() {}
