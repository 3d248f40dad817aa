// The cutting solid of ZaroDuv: a view curve's polygon, triangulated and extruded along
// the camera's view direction through the target's world box. Free of window state; the
// window keeps its own names for these (ziderarezwindow.h).
#pragma once

#include <QList>
#include <array>
#include <cstdint>
#include <vector>

#include <mudbox/mudbox.h>

#include "common/facerecords.h"

// A view curve's points and the triangles of the polygon they form.
struct MeshInput {
    int reserved;  // set to 0, read by nothing
    mudbox::Store<mudbox::Vector> vertices;
    mudbox::Store<FaceCornerInfo> triangles;
};

// The curve's points in the view plane: (x, y) of each, widened to double, as drawn.
std::vector<std::array<double, 2>> getViewRing(const QList<mudbox::Vector>& aPoints);

// Side walls that close a ring of n points: (i, i + 1) for each point, the last joined
// back to the first.
std::vector<std::uint32_t> getClosedWalls(std::size_t n);

// The points unchanged and the triangles of the polygon their x and y form.
MeshInput triangulateViewCurve(QList<mudbox::Vector> aPoints);

// The solid of the curve's polygon through the target's world box, closed by a side wall
// from the last point back to the first. Null as polygonToMesh.
mudbox::Mesh* curveToMesh(QList<mudbox::Vector> aPoints, const mudbox::Geometry& cTarget);

// The same extrusion for a polygon given as points (view-curve x and y), cap triangles
// (three indices each) and side walls (two indices each) through cTargetBox, the
// target's world box: cap faces, then reversed cap faces, then a face pair per wall.
// Null when the box lies wholly behind a perspective camera's eye (see getSolidDepths).
mudbox::Mesh* polygonToMesh(const std::vector<std::array<double, 2>>& aPoints,
                            const std::vector<std::uint32_t>& aTriangles, const std::vector<std::uint32_t>& aWalls,
                            const mudbox::AxisAlignedBoundingBox& cTargetBox);
