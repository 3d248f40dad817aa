// Mirror images of ZaroDuv's cutting solid through the target's centre, along the
// camera's x axis, its y axis, or both. Free of window state; the window keeps its own
// names for these (ziderarezwindow.h).
#pragma once

#include <mudbox/mudbox.h>

// Axes a mirror image reflects along (camera x, camera y, or both).
enum MirrorDirection { MirrorX = 0, MirrorY = 1, MirrorXY = 2 };

// The image of vPoint through vCenter across the plane perpendicular to vXAxis
// (MirrorX), to vYAxis (MirrorY), or both, each term taken from vPoint itself (MirrorXY).
// A reflection for unit axes; the axes are used as given.
mudbox::Vector mirrorPoint(mudbox::Vector vPoint, mudbox::Vector vCenter, mudbox::Vector vXAxis, mudbox::Vector vYAxis,
                           MirrorDirection eDirection);

// A new triangle mesh (attached to nothing) whose vertex i is the image of the source's
// vertex i along the camera's axes and whose face f has the corners of source face f,
// unchanged: a single reflection is inside out. The source is read as three corners a
// face.
mudbox::Mesh* mirrorMesh(const mudbox::Mesh& cSource, const mudbox::Camera& cCamera, mudbox::Vector vCenter,
                         MirrorDirection eDirection);
