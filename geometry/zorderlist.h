// The corners that can block an ear, linked along a z-order curve (the bits of their
// cells' x and y interleaved over the ring's box, cells square in the ring's own units):
// points near in space are mostly near on the curve, so an ear test walks from the ear's
// own place on the curve both ways, only as far as the codes of its triangle's box
// reach. Cheap to build and to walk while ears are small against the ring; the clipper
// counts the steps and hands over to the quadtree (reflexindex.h) where ears are long
// needles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/ringnode.h"

namespace ringclip __attribute__((visibility("hidden"))) {

class ZOrderList {
public:
    // Sorts the points still in a ring along the curve and links the corners that can
    // block an ear (bReflex); every other point keeps the nearest of them on each side.
    // cBox: a box round all the points; iAspect: the power of two by which y was scaled
    // more than x, if the axes were scaled apart. pPoints: where given, the only nodes
    // that may still be in a ring.
    void build(std::vector<Node>& aNodes, const Box& cBox, int iAspect, const std::vector<Node*>* pPoints = nullptr);
    // Takes a corner that no longer blocks ears off the list. Its own links stay: points
    // that led to it go on through them.
    static void unlink(Node* p) {
        if (p->prevZ) p->prevZ->nextZ = p->nextZ;
        if (p->nextZ) p->nextZ->prevZ = p->prevZ;
    }
    // Is any corner of b's loop that can block an ear, other than a, b and c, in the
    // counter-clockwise triangle abc? Loops may lie inside one another; each is clipped
    // on its own.
    bool anyBlocker(const Node* a, Node* b, const Node* c);
    // Corners passed by all tests so far, and the tests: the measure of what the list costs.
    std::size_t steps() const { return m_iSteps; }
    std::size_t tests() const { return m_iTests; }

private:
    std::size_t m_iSteps = 0, m_iTests = 0;
};

}  // namespace ringclip
