// The search for places where a ring crosses itself.
#pragma once

#include <utility>
#include <vector>

#include "geometry/ringnode.h"

namespace ringclip __attribute__((visibility("hidden"))) {

// Two sides of the ring, each named by its first point, that cross.
using Crossing = std::pair<Node*, Node*>;

struct Crossings {
    enum class End {
        kAll,        // every crossing was found
        kBunched,    // cut short: the sides are too long or too bunched to test cheaply
        kScribbled,  // cut short: the ring crosses itself too often
    };
    std::vector<Crossing> aFound;  // empty unless all were found
    End eEnd = End::kAll;
};

// Pairs of sides of the linked points that cross, in ring order whichever search found
// them: their insides cross, or one side ends on the inside of the other and the ring
// goes on to its far side. A ring the size of a stroke is swept along x, its sides
// sorted by their boxes' left ends; a larger one puts its sides, in ring order, into a
// tree of boxes joined with itself. Either way only sides whose boxes meet are tested,
// and a smooth curve, whose neighbours in the ring are neighbours in space, costs a few
// tests a side. The search is cut short when the sides are too long or too bunched for
// that or cross too often: such rings are left to the clipping's own cures.
Crossings findCrossings(std::vector<Node>& aNodes);

// The crossings after a few sides changed (aChanged: the first points of the sides that
// are new, or whose next side is; aKept: the crossings found before between sides
// that are neither): those crossings and every crossing of a changed side, in ring
// order, as findCrossings would find them. Costs one pass over the sides.
Crossings findCrossingsOf(std::vector<Node>& aNodes, const std::vector<Node*>& aChanged, std::vector<Crossing> aKept);

// A quick proof that the ring through pFirst does not cross itself: every side turns
// the same way about the point c, once round in all. Each ray from c then meets the
// ring once, so the ring bounds a star-shaped region, as a lasso drawn round an object
// mostly does. False where that does not hold: the ring may still be simple.
bool windsOnceAround(const Node* pFirst, const Node& c);

// A proof of the same for a ring that runs once to the right and once to the left (a
// ring monotone in x, as the outline of a building or a figure eight is): its two runs
// are each sorted in x already and cannot cross themselves, so one walk along both tests
// every pair of sides that could cross, as findCrossings would, without sorting. False
// where the ring is not monotone or a pair does cross.
bool monotoneWithoutCrossings(const Node* pFirst);

}  // namespace ringclip
