// Taper stops and the tapered radius of each sweep point.
#pragma once

#include <QVector>

#include <mudbox/array.h>

#include "curvesweep/sweeppoints.h"

// A radius factor at a position along the curve (a fraction of its length, 0 to 1).
struct TaperStop {
    float position;
    float factor;
};

// One row of the form's stop table, as read from its widgets.
struct TaperRow {
    bool on;
    int position;  // percent, 1..100
    double factor;
};

// The stops: the first at 0, each checked row whose position is free (not 100 % and
// not taken by an earlier row), the last at 1; sorted by ascending position, no two
// at one position.
QVector<TaperStop> getTaperStopList(double dFirstFactor, const TaperRow (&aRows)[9], double dLastFactor);

// Sets each point's radius to fRadius times the factor at its distance: linear between
// the two stops whose range holds the distance, or along a centripetal Catmull-Rom
// curve (alpha 0.5) through them and their neighbours when bSmooth. The points run
// along the curve with distances that never decrease; the stops come from
// getTaperStopList. Every point gets a radius: the line's or the spline's own value,
// except where the spline falls to a hundredth of the smallest stop factor or below,
// where it is held at that floor, so positive factors give positive radii. A list
// whose last distance is not positive has no length to place the stops on: every
// radius there is fRadius times the first factor.
void setTaperedRadii(mudbox::Store<SweepPoint>& aPoints, const QVector<TaperStop>& aStops, float fRadius,
                     bool bSmooth);
