// A voxel command's level-set work judged before it starts, from surveys of its inputs
// (getLevelSetSurvey, levelsetcheck.h) that the command makes once and hands on: the
// same surveys then guard the conversions (geoToGrid, levelset.h).
#pragma once

#include <QString>
#include <vector>

#include "ziderarez/levelsetcheck.h"

// What keeps the surveyed inputs from OpenVDB at dVoxelSize, or empty: checked in the
// order given, each in turn, the survey's fault, then the index range. An input without
// faces passes: it converts to the empty level set.
QString getLevelSetInputFault(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize);

// The error text for the work of converting the surveyed inputs in the order given at
// dVoxelSize and meshing iResults results, or empty when it can run: the input fault,
// else the memory message when the machine cannot give getLevelSetWorkBytes. Quick
// surveys (getLevelSetSurvey without the band) are enough: a band is measured only when
// taking it as its whole box would refuse the work.
QString getLevelSetWorkFault(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize, int iResults = 1);

// getLevelSetWorkFault, shown in an error box; true when the work is refused.
bool refuseLevelSetWork(const std::vector<const LevelSetSurvey*>& aInputs, double dVoxelSize, int iResults = 1);
