// The plug-in's main unit: descriptor, initializer and menu callbacks.
#pragma once

// Adds the five items of the "Orvanta" menu.
void initializePlugin();

void launchZideRarez();
void launchMeshExtract();
void launchCurveSweep();
void launchObjectAlign();
void launchAbout();
