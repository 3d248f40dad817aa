// How the current camera shapes ZaroDuv's cutting solid: whether it can shape one at
// all, and the view depths the solid spans through the target.
#pragma once

#include <mudbox/mudbox.h>

// World box of the geometry's current level; empty without one.
mudbox::AxisAlignedBoundingBox getWorldBox(const mudbox::Geometry& cGeometry);
// Centre of a box, (min + max) / 2; the origin for an empty box.
mudbox::Vector getBoxCenter(const mudbox::AxisAlignedBoundingBox& cBox);

// True when the camera maps view points to the world in a way a solid can be made
// from: a finite eye, unit and perpendicular axes, a finite positive width factor, and
// a view of finite positive width and height that grows along the camera's x and y
// axes (for a perspective camera, a field of view short of about 179.9 degrees).
bool isViewUsable(const mudbox::Camera& cCamera);

// The two view depths the solid spans: fDepth1 that of the centre of the target's world
// box (getWorldBox) moved the box's largest side along the view direction, fDepth2
// moved back as far.
// A perspective camera mirrors what lies behind its eye, so there the solid is kept in
// front of it: its near depth no less than a thousandth of its far depth. False when
// the whole box lies behind such an eye: no solid can reach the target.
bool getSolidDepths(const mudbox::Camera& cCamera, const mudbox::AxisAlignedBoundingBox& cTargetBox, float& fDepth1,
                    float& fDepth2);
