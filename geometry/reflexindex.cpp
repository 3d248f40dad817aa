#include "geometry/reflexindex.h"

#include <algorithm>
#include <utility>

namespace ringclip {

namespace {

// A leaf of this many corners is read in one sweep faster than split further.
constexpr std::uint32_t kLeafPoints = 32;
// Repeated points cannot be parted by any depth; this stops the splitting.
constexpr int kMaxDepth = 40;
// Far above the rounding of a cross product of points whose box is below one in size,
// far below any distance between cells that matters.
constexpr double kMargin = 1e-12;

// Largest and smallest cross(p, q, corner) over the corners of the box (x0, y0, x1, y1).
void edgeRange(const Node* p, const Node* q, double x0, double y0, double x1, double y1, double& fMax,
               double& fMin) {
    const double dx = q->x - p->x, dy = q->y - p->y;
    // cross = dx * (y - p.y) - dy * (x - p.x): increasing in y when dx > 0, in x when dy < 0.
    const double yHi = dx > 0.0 ? y1 : y0, yLo = dx > 0.0 ? y0 : y1;
    const double xHi = dy < 0.0 ? x1 : x0, xLo = dy < 0.0 ? x0 : x1;
    fMax = dx * (yHi - p->y) - dy * (xHi - p->x);
    fMin = dx * (yLo - p->y) - dy * (xLo - p->x);
}

}  // namespace

void ReflexIndex::build(std::vector<Node>& aNodes, bool bOneLoop) {
    m_bOneLoop = bOneLoop;
    m_aPoints.clear();
    m_pFirst = aNodes.data();
    m_aSlots.assign(aNodes.size(), kNone);
    for (Node& q : aNodes) {
        if (!q.bRemoved && q.prev != q.next && cross(q.prev, &q, q.next) <= 0.0)
            m_aPoints.push_back({q.x, q.y, &q, -1, q.iLoop, true});
    }
    m_aCells.clear();
    if (m_aPoints.empty()) return;
    double x0 = m_aPoints[0].x, y0 = m_aPoints[0].y, x1 = x0, y1 = y0;
    for (const Entry& e : m_aPoints) {
        x0 = std::min(x0, e.x);
        x1 = std::max(x1, e.x);
        y0 = std::min(y0, e.y);
        y1 = std::max(y1, e.y);
    }
    const auto iAll = static_cast<std::uint32_t>(m_aPoints.size());
    m_aCells.push_back({x0, y0, x1, y1, -1, -1, 0, iAll, iAll});
    std::vector<std::pair<std::int32_t, int>> aStack{{0, 0}};
    while (!aStack.empty()) {
        const auto [iCell, iDepth] = aStack.back();
        aStack.pop_back();
        const Cell c = m_aCells[static_cast<std::size_t>(iCell)];
        if (c.iEnd - c.iBegin <= kLeafPoints || iDepth >= kMaxDepth) {
            for (std::uint32_t k = c.iBegin; k < c.iEnd; ++k) {
                m_aPoints[k].iLeaf = iCell;
                m_aSlots[static_cast<std::size_t>(m_aPoints[k].p - m_pFirst)] = k;
            }
            continue;
        }
        const double xm = 0.5 * (c.x0 + c.x1), ym = 0.5 * (c.y0 + c.y1);
        auto itBegin = m_aPoints.begin() + c.iBegin, itEnd = m_aPoints.begin() + c.iEnd;
        auto itY = std::partition(itBegin, itEnd, [ym](const Entry& e) { return e.y < ym; });
        auto itX0 = std::partition(itBegin, itY, [xm](const Entry& e) { return e.x < xm; });
        auto itX1 = std::partition(itY, itEnd, [xm](const Entry& e) { return e.x < xm; });
        const std::uint32_t aBounds[5] = {c.iBegin, static_cast<std::uint32_t>(itX0 - m_aPoints.begin()),
                                          static_cast<std::uint32_t>(itY - m_aPoints.begin()),
                                          static_cast<std::uint32_t>(itX1 - m_aPoints.begin()), c.iEnd};
        const auto iFirst = static_cast<std::int32_t>(m_aCells.size());
        m_aCells[static_cast<std::size_t>(iCell)].iFirstChild = iFirst;
        for (int q = 0; q < 4; ++q) {
            const bool bRight = q & 1, bTop = q & 2;
            m_aCells.push_back({bRight ? xm : c.x0, bTop ? ym : c.y0, bRight ? c.x1 : xm, bTop ? c.y1 : ym, iCell, -1,
                                aBounds[q], aBounds[q + 1], aBounds[q + 1] - aBounds[q]});
            aStack.push_back({iFirst + q, iDepth + 1});
        }
    }
}

void ReflexIndex::insert(Node* p) {
    Entry* e = entryOf(p);
    if (!e || e->bIndexed) return;
    e->bIndexed = true;
    for (std::int32_t c = e->iLeaf; c >= 0; c = m_aCells[static_cast<std::size_t>(c)].iParent)
        ++m_aCells[static_cast<std::size_t>(c)].iCount;
}

void ReflexIndex::erase(Node* p) {
    Entry* e = entryOf(p);
    if (!e || !e->bIndexed) return;
    e->bIndexed = false;
    for (std::int32_t c = e->iLeaf; c >= 0; c = m_aCells[static_cast<std::size_t>(c)].iParent)
        --m_aCells[static_cast<std::size_t>(c)].iCount;
}

bool ReflexIndex::anyBlocker(const Node* a, const Node* b, const Node* c) const {
    if (m_aCells.empty() || m_aCells[0].iCount == 0) return false;
    const Query q{a, b, c, boxOf(a, b, c)};
    // Start from the smallest cell that holds the whole triangle: a small ear costs a
    // few cells however large the ring.
    std::int32_t iStart = 0;
    for (;;) {
        const Cell& e = m_aCells[static_cast<std::size_t>(iStart)];
        if (e.iFirstChild < 0) break;
        const double xm = 0.5 * (e.x0 + e.x1), ym = 0.5 * (e.y0 + e.y1);
        const int iX = q.r.x1 < xm ? 0 : q.r.x0 >= xm ? 1 : -1, iY = q.r.y1 < ym ? 0 : q.r.y0 >= ym ? 2 : -1;
        if (iX < 0 || iY < 0) break;
        iStart = e.iFirstChild + iX + iY;
    }
    return visit(q, iStart);
}

bool ReflexIndex::visit(const Query& q, std::int32_t iCell) const {
    const Cell& c = m_aCells[static_cast<std::size_t>(iCell)];
    if (c.iCount == 0) return false;
    if (c.x1 < q.r.x0 || c.x0 > q.r.x1 || c.y1 < q.r.y0 || c.y0 > q.r.y1) return false;
    bool bInside = true;
    const Node* aEdges[3][2] = {{q.a, q.b}, {q.b, q.c}, {q.c, q.a}};
    for (const auto& e : aEdges) {
        double fMax, fMin;
        edgeRange(e[0], e[1], c.x0, c.y0, c.x1, c.y1, fMax, fMin);
        if (fMax < -kMargin) return false;
        if (fMin <= kMargin) bInside = false;
    }
    // Every point of the cell is strictly inside, so none of them is a, b or c; with one
    // loop, any of them blocks.
    if (bInside && m_bOneLoop) return true;
    if (c.iFirstChild < 0) {
        for (std::uint32_t k = c.iBegin; k < c.iEnd; ++k) {
            const Entry& e = m_aPoints[k];
            if (e.bIndexed && e.iLoop == q.b->iLoop && e.p != q.a && e.p != q.c && inTriangle(q.a, q.b, q.c, e.x, e.y))
                return true;
        }
        return false;
    }
    for (std::int32_t k = 0; k < 4; ++k)
        if (visit(q, c.iFirstChild + k)) return true;
    return false;
}

}  // namespace ringclip
