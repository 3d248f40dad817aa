// The About window.
#pragma once

// Opens the single About window (built on first use), shows and raises it.
void showAbout();
