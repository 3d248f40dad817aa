// The ring's reflex and straight corners, which alone can block an ear (a convex point
// inside an ear always comes with a reflex one), in a quadtree. Cells split until they
// hold a few corners, so corners bunched along a line are as quick to reach as spread
// ones; each cell counts the corners still indexed below it. An ear test visits only
// cells that the ear's triangle touches and that hold a corner: convex stretches cost
// nothing, and a long thin ear costs its length in cells, not its bounding box.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/ringnode.h"

namespace ringclip __attribute__((visibility("hidden"))) {

class ReflexIndex {
public:
    // Indexes the reflex and straight corners of the points still in a ring. While ears
    // are clipped no corner turns reflex, so the index only ever loses corners until
    // the ring is changed otherwise and the index built anew.
    void build(std::vector<Node>& aNodes, bool bOneLoop);
    // The corner at p turned reflex or straight again (kept if it was indexed).
    void insert(Node* p);
    // The corner at p is gone or turned convex.
    void erase(Node* p);
    // Is any indexed corner of b's loop, other than a, b and c, in the counter-clockwise
    // triangle abc? Loops may lie inside one another; each is clipped on its own.
    bool anyBlocker(const Node* a, const Node* b, const Node* c) const;

private:
    struct Cell {
        double x0, y0, x1, y1;
        std::int32_t iParent, iFirstChild;  // -1: the root; a leaf
        std::uint32_t iBegin, iEnd;         // its corners in m_aPoints
        std::uint32_t iCount;               // indexed corners below it
    };
    // A corner with its coordinates at hand, so that leaves are read in one sweep.
    struct Entry {
        double x, y;
        Node* p;
        std::int32_t iLeaf;
        std::uint32_t iLoop;
        bool bIndexed;
    };
    struct Query {
        const Node *a, *b, *c;
        Box r;  // the triangle's
    };

    bool visit(const Query& q, std::int32_t iCell) const;

    std::vector<Cell> m_aCells;
    std::vector<Entry> m_aPoints;  // grouped by leaf
    // Each node's entry in m_aPoints, by its place in the buffer; kNone: not indexed.
    static constexpr std::uint32_t kNone = 0xffffffffu;
    std::vector<std::uint32_t> m_aSlots;
    const Node* m_pFirst = nullptr;
    Entry* entryOf(const Node* p) {
        const std::uint32_t k = m_aSlots[static_cast<std::size_t>(p - m_pFirst)];
        return k == kNone ? nullptr : &m_aPoints[k];
    }
    bool m_bOneLoop = true;
};

}  // namespace ringclip
