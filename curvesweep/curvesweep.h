// The CurveSweep tool window.
#pragma once

// Opens the single CurveSweep window (built on first use), shows and raises it.
void showCurveSweep();
