#include "ziderarez/triangulate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One ring point in a circular doubly linked list, plus its place in the reflex index.
struct Node {
    std::uint32_t i = 0;  // index into the input ring
    double x = 0.0, y = 0.0;
    Node* prev = nullptr;
    Node* next = nullptr;
    std::int32_t iLeaf = -1;   // its cell in the reflex index
    std::uint32_t iSlot = 0;   // its place in that index's point list
    std::uint32_t iLoop = 0;   // the loop it belongs to once crossings are undone
    std::uint32_t iStamp = 0;  // changes whenever the node's neighbours change
    std::uint32_t iWalk = 0;   // last ring walk that passed the node
    bool bRemoved = false;
};

// Twice the signed area of (p, q, r): positive for a left (counter-clockwise) turn.
double cross(const Node* p, const Node* q, const Node* r) {
    return (q->x - p->x) * (r->y - p->y) - (q->y - p->y) * (r->x - p->x);
}

bool equals(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }

int sign(double v) { return (v > 0.0) - (v < 0.0); }

// q on segment pr, given that the three are collinear.
bool onSegment(const Node* p, const Node* q, const Node* r) {
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y) &&
           q->y >= std::min(p->y, r->y);
}

// Segments p1q1 and p2q2 share a point (touching counts).
bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2) {
    int o1 = sign(cross(p1, q1, p2));
    int o2 = sign(cross(p1, q1, q2));
    int o3 = sign(cross(p2, q2, p1));
    int o4 = sign(cross(p2, q2, q1));
    if (o1 != o2 && o3 != o4) return true;
    if (o1 == 0 && onSegment(p1, p2, q1)) return true;
    if (o2 == 0 && onSegment(p1, q2, q1)) return true;
    if (o3 == 0 && onSegment(p2, p1, q2)) return true;
    if (o4 == 0 && onSegment(p2, q1, q2)) return true;
    return false;
}

// p inside or on the counter-clockwise triangle abc; a point on a itself does not
// count, so a ring that touches itself at a can still be clipped there.
bool inTriangle(const Node* a, const Node* b, const Node* c, double x, double y) {
    if (x == a->x && y == a->y) return false;
    auto side = [x, y](const Node* p, const Node* q) { return (q->x - p->x) * (y - p->y) - (q->y - p->y) * (x - p->x); };
    return side(a, b) >= 0.0 && side(b, c) >= 0.0 && side(c, a) >= 0.0;
}

// Does the diagonal ab leave a into the ring's interior?
bool locallyInside(const Node* a, const Node* b) {
    if (cross(a->prev, a, a->next) > 0.0)  // convex corner
        return cross(a, a->next, b) >= 0.0 && cross(a, a->prev, b) <= 0.0;
    return cross(a, a->prev, b) < 0.0 || cross(a, a->next, b) > 0.0;
}

// The ring's reflex and straight corners, which alone can block an ear (a convex point
// inside an ear always comes with a reflex one), found through a quadtree over all ring
// points. Cells split until they hold a few points, so points bunched along a line are
// as quick to reach as spread ones. Each cell counts the indexed corners below it. Ear tests visit only cells that the
// ear's triangle touches and that hold a corner: convex stretches cost nothing, and a
// long thin ear costs its length in cells, not its bounding box.
class ReflexIndex {
public:
    // Builds the tree over the points still in a ring; none of them indexed yet.
    void build(std::vector<Node>& aNodes, bool bOneLoop) {
        m_bOneLoop = bOneLoop;
        m_aPoints.clear();
        m_aPoints.reserve(aNodes.size());
        for (Node& q : aNodes)
            if (!q.bRemoved) m_aPoints.push_back({q.x, q.y, &q, q.iLoop, false});
        m_aCells.clear();
        m_aCells.reserve(m_aPoints.size() / 8 + 8);
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        if (!m_aPoints.empty()) {
            x0 = x1 = m_aPoints[0].x;
            y0 = y1 = m_aPoints[0].y;
        }
        for (const Entry& e : m_aPoints) {
            x0 = std::min(x0, e.x);
            x1 = std::max(x1, e.x);
            y0 = std::min(y0, e.y);
            y1 = std::max(y1, e.y);
        }
        m_aCells.push_back({x0, y0, x1, y1, -1, -1, 0, static_cast<std::uint32_t>(m_aPoints.size()), 0});
        std::vector<std::pair<std::int32_t, int>> aStack{{0, 0}};
        while (!aStack.empty()) {
            const auto [iCell, iDepth] = aStack.back();
            aStack.pop_back();
            const Cell c = m_aCells[static_cast<std::size_t>(iCell)];
            if (c.iEnd - c.iBegin <= kLeafPoints || iDepth >= kMaxDepth) {
                for (std::uint32_t k = c.iBegin; k < c.iEnd; ++k) {
                    m_aPoints[k].p->iLeaf = iCell;
                    m_aPoints[k].p->iSlot = k;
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
            const std::int32_t iFirst = static_cast<std::int32_t>(m_aCells.size());
            m_aCells[static_cast<std::size_t>(iCell)].iFirstChild = iFirst;
            for (int q = 0; q < 4; ++q) {
                const bool bRight = q & 1, bTop = q & 2;
                m_aCells.push_back({bRight ? xm : c.x0, bTop ? ym : c.y0, bRight ? c.x1 : xm, bTop ? c.y1 : ym, iCell,
                                    -1, aBounds[q], aBounds[q + 1], 0});
                aStack.push_back({iFirst + q, iDepth + 1});
            }
        }
    }

    void insert(Node* p) {
        if (p->iLeaf < 0) return;
        Entry& e = m_aPoints[p->iSlot];
        if (e.bIndexed) return;
        e.bIndexed = true;
        for (std::int32_t c = p->iLeaf; c >= 0; c = m_aCells[static_cast<std::size_t>(c)].iParent)
            ++m_aCells[static_cast<std::size_t>(c)].iCount;
    }

    void erase(Node* p) {
        if (p->iLeaf < 0) return;  // left out before the tree was built
        Entry& e = m_aPoints[p->iSlot];
        if (!e.bIndexed) return;
        e.bIndexed = false;
        for (std::int32_t c = p->iLeaf; c >= 0; c = m_aCells[static_cast<std::size_t>(c)].iParent)
            --m_aCells[static_cast<std::size_t>(c)].iCount;
    }

    // Is any indexed corner of b's loop, other than a, b and c, in the counter-clockwise
    // triangle abc? Loops may lie inside one another; each is clipped on its own.
    bool anyBlocker(const Node* a, const Node* b, const Node* c) const {
        if (m_aCells.empty() || m_aCells[0].iCount == 0) return false;
        Query q{a, b, c, std::min({a->x, b->x, c->x}), std::max({a->x, b->x, c->x}), std::min({a->y, b->y, c->y}),
                std::max({a->y, b->y, c->y})};
        // Start from the smallest cell round b's leaf that holds the whole triangle:
        // a small ear costs a few cells however large the ring.
        std::int32_t iStart = b->iLeaf;
        while (iStart > 0) {
            const Cell& c = m_aCells[static_cast<std::size_t>(iStart)];
            if (c.x0 <= q.x0 && q.x1 <= c.x1 && c.y0 <= q.y0 && q.y1 <= c.y1) break;
            iStart = c.iParent;
        }
        return visit(q, std::max(iStart, 0));
    }

private:
    struct Cell {
        double x0, y0, x1, y1;
        std::int32_t iParent, iFirstChild;  // -1: the root; a leaf
        std::uint32_t iBegin, iEnd;         // its points in m_aPoints
        std::uint32_t iCount;               // indexed corners below it
    };

    // A point with its coordinates at hand, so that leaves are read in one sweep.
    struct Entry {
        double x, y;
        Node* p;
        std::uint32_t iLoop;
        bool bIndexed;
    };

    struct Query {
        const Node *a, *b, *c;
        double x0, x1, y0, y1;
    };

    static constexpr std::uint32_t kLeafPoints = 32;
    static constexpr int kMaxDepth = 40;  // repeated points cannot be parted
    // Far above the rounding of a cross product of points whose box is below one in
    // size, far below any distance between cells that matters.
    static constexpr double kMargin = 1e-12;

    // Largest and smallest cross(p, q, corner) over the corners of the box.
    static void edgeRange(const Node* p, const Node* q, const Cell& c, double& fMax, double& fMin) {
        const double dx = q->x - p->x, dy = q->y - p->y;
        // cross = dx * (y - p.y) - dy * (x - p.x): increasing in y when dx > 0, in x when dy < 0.
        const double yHi = dx > 0.0 ? c.y1 : c.y0, yLo = dx > 0.0 ? c.y0 : c.y1;
        const double xHi = dy < 0.0 ? c.x1 : c.x0, xLo = dy < 0.0 ? c.x0 : c.x1;
        fMax = dx * (yHi - p->y) - dy * (xHi - p->x);
        fMin = dx * (yLo - p->y) - dy * (xLo - p->x);
    }

    bool visit(const Query& q, std::int32_t iCell) const {
        const Cell& c = m_aCells[static_cast<std::size_t>(iCell)];
        if (c.iCount == 0) return false;
        if (c.x1 < q.x0 || c.x0 > q.x1 || c.y1 < q.y0 || c.y0 > q.y1) return false;
        bool bInside = true;
        const Node* aEdges[3][2] = {{q.a, q.b}, {q.b, q.c}, {q.c, q.a}};
        for (const auto& e : aEdges) {
            double fMax, fMin;
            edgeRange(e[0], e[1], c, fMax, fMin);
            if (fMax < -kMargin) return false;
            if (fMin <= kMargin) bInside = false;
        }
        // Every point of the cell is strictly inside, so none of them is a, b or c; with
        // one loop, any of them blocks.
        if (bInside && m_bOneLoop) return true;
        if (c.iFirstChild < 0) {
            for (std::uint32_t k = c.iBegin; k < c.iEnd; ++k) {
                const Entry& e = m_aPoints[k];
                if (e.bIndexed && e.iLoop == q.b->iLoop && e.p != q.a && e.p != q.c &&
                    inTriangle(q.a, q.b, q.c, e.x, e.y))
                    return true;
            }
            return false;
        }
        for (std::int32_t k = 0; k < 4; ++k)
            if (visit(q, c.iFirstChild + k)) return true;
        return false;
    }

    std::vector<Cell> m_aCells;
    std::vector<Entry> m_aPoints;  // grouped by leaf
    bool m_bOneLoop = true;
};

class Triangulator {
public:
    explicit Triangulator(std::vector<std::uint32_t>& aOut) : m_aOut(aOut) {}

    void run(const std::vector<std::array<double, 2>>& aRing) {
        const std::size_t n = aRing.size();
        if (n < 3 || n > std::numeric_limits<std::uint32_t>::max()) return;
        double fMinX = aRing[0][0], fMaxX = fMinX, fMinY = aRing[0][1], fMaxY = fMinY;
        for (const auto& p : aRing) {
            if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
            fMinX = std::min(fMinX, p[0]);
            fMaxX = std::max(fMaxX, p[0]);
            fMinY = std::min(fMinY, p[1]);
            fMaxY = std::max(fMaxY, p[1]);
        }
        // Each axis scaled by its own power of two, which is exact and keeps the sign of
        // every cross product, so that the box's sides are below one: no cross product
        // of differences can overflow or underflow on finite input, and a long flat
        // ring still spreads over the whole index. The box's corner is then taken off
        // where that is exact too, so the tests see the points as given.
        const int iShiftX = shiftToUnit(fMinX, fMaxX);
        const int iShiftY = shiftToUnit(fMinY, fMaxY);
        if (iShiftX == kFlat || iShiftY == kFlat) return;  // all on one line

        const Scale cX(iShiftX), cY(iShiftY);
        m_aNodes.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            Node& q = m_aNodes[k];
            q.i = static_cast<std::uint32_t>(k);
            q.x = cX(aRing[k][0]);
            q.y = cY(aRing[k][1]);
        }
        moveToOrigin(&Node::x, cX(fMinX));
        moveToOrigin(&Node::y, cY(fMinY));
        double fArea = 0.0;
        for (std::size_t k = 0, j = n - 1; k < n; j = k++)
            fArea += (m_aNodes[j].x - m_aNodes[k].x) * (m_aNodes[j].y + m_aNodes[k].y);

        // The list always runs counter-clockwise, so ears are left turns. Repeats of the
        // same point in a row are left out at once.
        Node* pLast = nullptr;
        auto link = [&](Node* q) {
            if (pLast && equals(pLast, q)) {
                q->bRemoved = true;
                return;
            }
            if (!pLast) {
                q->prev = q->next = q;
            } else {
                q->next = pLast->next;
                q->prev = pLast;
                pLast->next->prev = q;
                pLast->next = q;
            }
            pLast = q;
        };
        if (fArea >= 0.0) {
            for (std::size_t k = 0; k < n; ++k) link(&m_aNodes[k]);
        } else {
            for (std::size_t k = n; k-- > 0;) link(&m_aNodes[k]);
        }
        if (pLast != pLast->next && equals(pLast, pLast->next)) unlink(pLast->next);

        m_aOut.reserve(3 * (n - 2));
        // A curve that crosses itself a few times becomes loops that do not, each
        // turned counter-clockwise: a figure eight gives both its lobes.
        std::vector<Node*> aRings;
        bool bOneLoop = true;
        if (undoCrossings()) {
            collectRings(aRings);
            bOneLoop = aRings.size() <= 1;
            for (std::size_t k = 0; k < aRings.size(); ++k) {
                Node* p = aRings[k];
                do {
                    p->iLoop = static_cast<std::uint32_t>(k);
                    p = p->next;
                } while (p != aRings[k]);
                turnCounterClockwise(aRings[k]);
            }
        }
        m_cIndex.build(m_aNodes, bOneLoop);
        for (Node& q : m_aNodes)
            if (!q.bRemoved) refresh(&q);

        pushAll();
        clipQueued(false);

        // Out of ears: drop repeated and collinear points; then cure local crossings
        // and turn loops that run clockwise; again while that keeps paying off. What is
        // left after that crosses itself beyond repair and is clipped without the
        // containment test, so the work stays bounded.
        std::size_t iLeft = collectRings(aRings);
        if (aRings.empty()) return;
        for (Node* p : aRings) filter(p);
        requeue();
        clipQueued(false);
        std::size_t iBefore = std::numeric_limits<std::size_t>::max();
        for (;;) {
            iLeft = collectRings(aRings);
            if (aRings.empty()) return;
            if (!shrankByAQuarter(iLeft, iBefore)) break;
            iBefore = iLeft;
            for (Node* p : aRings) turnCounterClockwise(cureLocalCrossings(p));
            requeue();
            clipQueued(false);
        }
        // Clipped without the test, a ring loses its left turns, and its right turns
        // become left ones once it is turned: each round takes a good share of what is
        // left, or the rest goes as a fan.
        for (;;) {
            requeue();
            clipQueued(true);
            iBefore = iLeft;
            iLeft = collectRings(aRings);
            if (aRings.empty()) return;
            if (!shrankByAQuarter(iLeft, iBefore)) break;
            for (Node* p : aRings) turnCounterClockwise(filter(p));
        }
        for (Node* p : aRings) fan(p);
    }

private:
    // At least a quarter of the points (and at least one) went since the last round.
    static bool shrankByAQuarter(std::size_t iNow, std::size_t iThen) {
        return iNow < iThen && iThen - iNow >= iThen / 4 + (iThen % 4 != 0);
    }

    static constexpr int kFlat = std::numeric_limits<int>::min();

    // The power of two that brings the box side from fMin to fMax below one.
    static int shiftToUnit(double fMin, double fMax) {
        if (!(fMax > fMin)) return kFlat;
        int iExponent = 0;
        const double fSide = fMax - fMin;
        if (std::isfinite(fSide)) {
            std::frexp(fSide, &iExponent);
            return -iExponent;
        }
        std::frexp(0.5 * fMax - 0.5 * fMin, &iExponent);  // a side beyond the largest double
        return -(iExponent + 1);
    }

    // Subtracts fOrigin from every point's coordinate if that is exact for all.
    void moveToOrigin(double Node::*pCoordinate, double fOrigin) {
        for (const Node& q : m_aNodes) {
            const double a = q.*pCoordinate, s = a - fOrigin;
            // The rounding error of a - fOrigin, by Knuth's two-sum.
            const double bv = s - a, av = s - bv;
            if ((a - av) + (-fOrigin - bv) != 0.0) return;
        }
        for (Node& q : m_aNodes) q.*pCoordinate -= fOrigin;
    }

    // v * 2^iShift, exactly; a plain product where the power is a normal number.
    struct Scale {
        explicit Scale(int i) : iShift(i), fFactor(i > -1000 && i < 1000 ? std::ldexp(1.0, i) : 0.0) {}
        double operator()(double v) const { return fFactor != 0.0 ? v * fFactor : std::ldexp(v, iShift); }
        int iShift;
        double fFactor;
    };

    // Finds the points where sides of the ring cross and reconnects the ring there, the
    // side into each crossing joined to the side out of the other one, so that the
    // ring falls apart into loops that keep their direction and no longer cross (the
    // crossing point itself is cut off: only ring points make triangles). Another round
    // while a side crossed twice waits, up to a few. Stops, having changed nothing
    // in the first round, on long or bunched sides or many crossings: such rings are
    // left to the clipping's own cures. Returns whether anything was reconnected.
    bool undoCrossings() {
        bool bChanged = false, bAgain = true;
        for (int iRound = 0; iRound < 4 && bAgain; ++iRound) {
            std::vector<std::pair<Node*, Node*>> aCrossings;
            if (!findCrossings(aCrossings) || aCrossings.empty()) break;
            ++m_iWalk;
            bAgain = false;
            for (const auto& [p, q] : aCrossings) {
                // A side crossed twice is reconnected at one crossing now, and looked at
                // again in the next round.
                if (p->iWalk == m_iWalk || q->iWalk == m_iWalk) {
                    bAgain = true;
                    continue;
                }
                Node* pn = p->next;
                Node* qn = q->next;
                // A loop of one or two points would make no triangle: such a small
                // crossing is left to the cure of local crossings.
                if (pn == q || pn->next == q || qn == p || qn->next == p) continue;
                p->iWalk = q->iWalk = m_iWalk;
                p->next = qn;
                qn->prev = p;
                q->next = pn;
                pn->prev = q;
                bChanged = true;
            }
        }
        return bChanged;
    }

    // Pairs of sides (each named by its first point) whose insides cross. The sides,
    // in ring order, go into a tree of boxes, four sides to a leaf; the tree is joined
    // with itself, so only sides whose boxes meet are tested, and a smooth curve,
    // whose neighbours in the ring are neighbours in space, costs a few tests a side.
    // False, with the search cut short, when the sides are too long or too bunched
    // for that.
    bool findCrossings(std::vector<std::pair<Node*, Node*>>& aCrossings) {
        m_aSides.clear();
        m_aSides.reserve(m_aNodes.size());
        for (Node& q : m_aNodes)
            if (!q.bRemoved && q.next != &q) m_aSides.push_back(&q);
        std::size_t iLeaves = 1;
        while (iLeaves * kSidesPerLeaf < m_aSides.size()) iLeaves *= 2;
        m_iFirstLeaf = iLeaves;
        constexpr double kInf = std::numeric_limits<double>::infinity();
        m_aBoxes.assign(2 * iLeaves, SideBox{kInf, kInf, -kInf, -kInf});  // empty: meets nothing
        for (std::size_t k = 0; k < m_aSides.size(); ++k) {
            const Node* p = m_aSides[k];
            SideBox& b = m_aBoxes[iLeaves + k / kSidesPerLeaf];
            b.x0 = std::min({b.x0, p->x, p->next->x});
            b.y0 = std::min({b.y0, p->y, p->next->y});
            b.x1 = std::max({b.x1, p->x, p->next->x});
            b.y1 = std::max({b.y1, p->y, p->next->y});
        }
        for (std::size_t k = iLeaves; k-- > 1;) {
            const SideBox &l = m_aBoxes[2 * k], &r = m_aBoxes[2 * k + 1];
            m_aBoxes[k] = {std::min(l.x0, r.x0), std::min(l.y0, r.y0), std::max(l.x1, r.x1), std::max(l.y1, r.y1)};
        }
        m_iTestsLeft = 8 * m_aSides.size() + 1024;
        m_iCrossingsLeft = m_aSides.size() / 16 + 16;
        m_pCrossings = &aCrossings;
        return selfJoin(1);
    }

    struct SideBox {
        double x0, y0, x1, y1;
    };
    static constexpr std::size_t kSidesPerLeaf = 4;

    static bool meet(const SideBox& a, const SideBox& b) {
        return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
    }

    bool selfJoin(std::size_t k) {
        if (k >= m_iFirstLeaf) return testLeaves(k, k);
        return selfJoin(2 * k) && selfJoin(2 * k + 1) && join(2 * k, 2 * k + 1);
    }

    // Two cells of one level of the tree.
    bool join(std::size_t i, std::size_t j) {
        if (!meet(m_aBoxes[i], m_aBoxes[j])) return true;
        if (i >= m_iFirstLeaf) return testLeaves(i, j);
        return join(2 * i, 2 * j) && join(2 * i, 2 * j + 1) && join(2 * i + 1, 2 * j) && join(2 * i + 1, 2 * j + 1);
    }

    bool testLeaves(std::size_t i, std::size_t j) {
        const std::size_t iBegin = (i - m_iFirstLeaf) * kSidesPerLeaf, jBegin = (j - m_iFirstLeaf) * kSidesPerLeaf;
        const std::size_t iEnd = std::min(iBegin + kSidesPerLeaf, m_aSides.size());
        const std::size_t jEnd = std::min(jBegin + kSidesPerLeaf, m_aSides.size());
        for (std::size_t a = iBegin; a < iEnd; ++a) {
            Node* p = m_aSides[a];
            for (std::size_t b = i == j ? a + 1 : jBegin; b < jEnd; ++b) {
                if (m_iTestsLeft-- == 0) return false;
                Node* q = m_aSides[b];
                if (q == p->next || p == q->next) continue;
                const double o1 = cross(p, p->next, q), o2 = cross(p, p->next, q->next);
                if (!((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0))) continue;
                const double o3 = cross(q, q->next, p), o4 = cross(q, q->next, p->next);
                if ((o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0)) {
                    if (m_iCrossingsLeft-- == 0) return false;
                    m_pCrossings->push_back({p, q});
                }
            }
        }
        return true;
    }

    void unlink(Node* p) {
        p->next->prev = p->prev;
        p->prev->next = p->next;
        p->bRemoved = true;
        m_cIndex.erase(p);
    }

    // The node's neighbours changed: its place in the reflex index follows its corner,
    // and a queued test of it is out of date. A node of a finished ring blocks nothing.
    void refresh(Node* p) {
        ++p->iStamp;
        if (p->prev != p->next && cross(p->prev, p, p->next) <= 0.0)
            m_cIndex.insert(p);
        else
            m_cIndex.erase(p);
    }

    void push(Node* p) { m_aQueue.push_back({static_cast<std::uint32_t>(p - m_aNodes.data()), p->iStamp}); }

    // Queues every linked point, in ring order from the input's point 0 on.
    void pushAll() {
        m_aQueue.reserve(2 * m_aNodes.size());
        for (Node& q : m_aNodes)
            if (!q.bRemoved) push(&q);
    }

    void emit(const Node* a, const Node* b, const Node* c) {
        m_aOut.push_back(a->i);
        m_aOut.push_back(b->i);
        m_aOut.push_back(c->i);
    }

    // Tests queued points in turn and clips those that are ears, queueing their two
    // neighbours behind the rest: a ring is clipped in rounds, every other point per
    // round on a smooth stretch, so triangles stay small, and no point is tested again
    // unless a neighbour changed. Forced, any left turn is clipped.
    void clipQueued(bool bForced) {
        std::size_t k = 0;
        for (; k < m_aQueue.size(); ++k) {
            // Tests done are dropped now and then, so the queue stays as long as the ring.
            if (k >= 4096 && 2 * k >= m_aQueue.size()) {
                m_aQueue.erase(m_aQueue.begin(), m_aQueue.begin() + static_cast<std::ptrdiff_t>(k));
                k = 0;
            }
            Node* p = &m_aNodes[m_aQueue[k].iNode];
            if (p->bRemoved || p->iStamp != m_aQueue[k].iStamp) continue;
            Node* a = p->prev;
            Node* c = p->next;
            if (a == c || cross(a, p, c) <= 0.0) continue;
            if (!bForced && m_cIndex.anyBlocker(a, p, c)) continue;
            emit(a, p, c);
            unlink(p);
            refresh(a);
            refresh(c);
            push(a);
            push(c);
        }
        m_aQueue.clear();
    }

    // One node of every ring of three or more points still open; returns their points.
    std::size_t collectRings(std::vector<Node*>& aRings) {
        aRings.clear();
        ++m_iWalk;
        std::size_t iPoints = 0;
        for (Node& q : m_aNodes) {
            if (q.bRemoved || q.iWalk == m_iWalk) continue;
            std::size_t iCount = 0;
            Node* p = &q;
            do {
                p->iWalk = m_iWalk;
                ++iCount;
                p = p->next;
            } while (p != &q);
            if (iCount >= 3) {
                aRings.push_back(&q);
                iPoints += iCount;
            }
        }
        return iPoints;
    }

    // Queues every point of every open ring.
    void requeue() {
        std::vector<Node*> aRings;
        collectRings(aRings);
        for (Node* q : aRings) {
            Node* p = q;
            do {
                push(p);
                p = p->next;
            } while (p != q);
        }
    }

    // Drops repeated points and points on a line with their neighbours; returns a node
    // that is still in the ring.
    Node* filter(Node* pStart) {
        Node* p = pStart;
        Node* pEnd = pStart;
        bool bAgain;
        do {
            bAgain = false;
            if (p->next == p) break;
            if (equals(p, p->next) || cross(p->prev, p, p->next) == 0.0) {
                Node* pPrev = p->prev;
                Node* pNext = p->next;
                unlink(p);
                refresh(pPrev);
                refresh(pNext);
                p = pEnd = pPrev;
                if (p == p->next) break;
                bAgain = true;
            } else {
                p = p->next;
            }
        } while (bAgain || p != pEnd);
        return pEnd;
    }

    // Where the edges a-p and p.next-b cross, the ring makes a small loop: cut it off
    // as the triangle (a, p, b) and join a to b.
    Node* cureLocalCrossings(Node* pStart) {
        Node* p = pStart;
        do {
            Node* a = p->prev;
            Node* b = p->next->next;
            if (a == b || b == p) break;
            if (!equals(a, b) && intersects(a, p, p->next, b) && locallyInside(a, b) && locallyInside(b, a)) {
                // The loop may run either way; the triangle keeps the common winding,
                // and a flat one is not a triangle.
                const double f = cross(a, p, b);
                if (f > 0.0)
                    emit(a, p, b);
                else if (f < 0.0)
                    emit(a, b, p);
                unlink(p->next);
                unlink(p);
                refresh(a);
                refresh(b);
                p = pStart = b;
            }
            p = p->next;
        } while (p != pStart);
        return filter(p);
    }

    // A ring that, taken as a whole, runs clockwise is a loop the other way round:
    // reversed, its ears are left turns again.
    void turnCounterClockwise(Node* pStart) {
        if (pStart->next == pStart || pStart->next == pStart->prev) return;
        double fArea = 0.0;
        Node* p = pStart;
        do {
            fArea += (p->x - p->next->x) * (p->y + p->next->y);
            p = p->next;
        } while (p != pStart);
        if (fArea >= 0.0) return;
        do {
            std::swap(p->prev, p->next);
            p = p->prev;  // the old next
        } while (p != pStart);
        do {
            refresh(p);
            p = p->next;
        } while (p != pStart);
    }

    // Last resort for what no clipping could take: a fan from one point, each
    // triangle turned counter-clockwise and flat ones left out.
    void fan(Node* pStart) {
        for (Node* p = pStart->next; p->next != pStart; p = p->next) {
            const double f = cross(pStart, p, p->next);
            if (f > 0.0)
                emit(pStart, p, p->next);
            else if (f < 0.0)
                emit(pStart, p->next, p);
        }
        Node* p = pStart->next;
        while (p != pStart) {
            Node* pNext = p->next;
            unlink(p);
            p = pNext;
        }
        pStart->next = pStart->prev = pStart;
        refresh(pStart);
    }

    std::vector<std::uint32_t>& m_aOut;
    std::vector<Node> m_aNodes;  // never grows after the start, so addresses hold
    // A point to test, and its stamp then: the test is void once the point changed.
    struct Queued {
        std::uint32_t iNode, iStamp;
    };
    std::vector<Queued> m_aQueue;
    ReflexIndex m_cIndex;
    std::uint32_t m_iWalk = 0;
    // The search for crossing sides.
    std::vector<Node*> m_aSides;
    std::vector<SideBox> m_aBoxes;  // a complete binary tree, root at 1
    std::size_t m_iFirstLeaf = 1;
    std::size_t m_iTestsLeft = 0, m_iCrossingsLeft = 0;
    std::vector<std::pair<Node*, Node*>>* m_pCrossings = nullptr;
};

}  // namespace

std::vector<std::uint32_t> triangulateRing(const std::vector<std::array<double, 2>>& aRing) {
    std::vector<std::uint32_t> aTriangles;
    Triangulator(aTriangles).run(aRing);
    return aTriangles;
}
