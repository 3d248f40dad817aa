// A voxel command's level-set work judged before it starts, from surveys of its inputs
// (getLevelSetSurvey, levelsetcheck.h) that the command makes once and hands on: the
// same surveys then guard the conversions (geoToGrid, levelset.h).
#pragma once

#include <vector>

#include "ziderarez/levelsetcheck.h"

// Shows an error box and returns true when the work of converting the surveyed inputs
// in the order given at dVoxelSize and meshing iResults results cannot run: the first
// input (in that order) whose survey found a fault or that lies beyond OpenVDB's index
// range, else the memory message when the machine cannot give getLevelSetWorkBytes. An
// input without faces passes: it converts to the empty level set. Quick surveys
// (getLevelSetSurvey without the band) are enough: a band is measured only when taking
// it as its whole box would refuse the work.
bool refuseLevelSetWork(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize, int iResults = 1);
