#include "geometry/triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "geometry/crossingfinder.h"
#include "geometry/reflexindex.h"
#include "geometry/zorderlist.h"
#include "geometry/ringnode.h"

namespace ringclip {

namespace {

using Ring = std::vector<std::array<double, 2>>;

// frexp's exponent of a positive finite v, read from its bits where v is normal (a call
// to the library costs as much as a small ring's whole scaling).
int exponentOf(double v) {
    std::uint64_t iBits;
    std::memcpy(&iBits, &v, sizeof iBits);
    const int iBiased = static_cast<int>((iBits >> 52) & 0x7ff);
    if (iBiased == 0) {
        int iExponent;
        std::frexp(v, &iExponent);
        return iExponent;
    }
    return iBiased - 1022;
}

// 2^i for a normal power (|i| < 1022).
double powerOfTwo(int i) {
    const std::uint64_t iBits = static_cast<std::uint64_t>(i + 1023) << 52;
    double v;
    std::memcpy(&v, &iBits, sizeof v);
    return v;
}

// Ear clipping of one ring, in stages that a ring needs in turn: most rings are done
// after the fourth.
class Triangulator {
public:
    Triangulator(std::vector<std::uint32_t>& aOut, std::vector<Node>& aNodes) : m_aOut(aOut), m_aNodes(aNodes) {}

    // The driver: link, take apart, index, clip; then cure until nothing is left.
    void run(const Ring& aRing);
    // Leaves the output with the triangles written.
    ~Triangulator() { m_aOut.resize(m_pOut ? static_cast<std::size_t>(m_pOut - m_aOut.data()) : 0); }

private:
    // What each round does to what the clipping left.
    enum class Cure {
        kTidy,      // drop repeated and collinear points, then clip
        kUntangle,  // cut off small local loops and turn loops counter-clockwise, then clip
        kForce,     // clip any left turn, blocked or not
        kFan,       // fan each ring from one point: the last resort, always ends
    };

    // 1. The ring's points, scaled into the unit box, linked counter-clockwise.
    bool linkRing(const Ring& aRing);
    // 2. Where the ring crosses itself, reconnect it into loops that do not cross.
    void separateLoops();
    // 3. The corners that can block an ear, indexed by the ring's size: tiny rings test
    //    their every corner, small ones keep those that can block as bits, large ones
    //    link them along a z-order curve to find them near an ear, scribbles use the
    //    quadtree.
    void indexPoints();
    // 4. Walk each open ring clipping ears that no corner blocks (forced: every left
    //    turn), until a whole turn of the ring finds none; whether all were finished.
    bool clipEars(bool bForced);
    // 5. One round of the cure on every open ring (as collected), then clip; false when
    //    the cure finished them all.
    bool cureRound(Cure eCure);

    // v * 2^iShift, exactly, with the power that brings the box side from fMin to fMax
    // below one; a plain product where the power is a normal number.
    struct Scale {
        Scale(double fMin, double fMax);
        double operator()(double v) const { return fFactor != 0.0 ? v * fFactor : std::ldexp(v, iShift); }
        int iShift = 0;
        double fFactor = 0.0;
        bool bFlat = false;  // no side: all points on one line
    };

    // Stage 1's parts.
    // The last point linked; null where the ring is not finite or all on one line.
    Node* orderAndScale(const Ring& aRing);
    // fArea, fSize: the sums of the area's terms and of their sizes over the nodes in
    // the ring's own order; iLow: the lowest-leftmost node.
    bool isCounterClockwise(double fArea, double fSize, std::size_t iLow) const;
    // Stage 2's parts.
    static bool isConvex(const Node* pFirst);
    // Reconnects at the crossings found; whether any was.
    bool reconnect(const std::vector<Crossing>& aCrossings);
    // The sides a reconnection changed, and the crossings it left as they were.
    void changedSides(const std::vector<Crossing>& aFound, std::vector<Node*>& aChanged,
                      std::vector<Crossing>& aKept);
    // Stage 4's parts.
    bool clipRing(Node* pEar, bool bForced) {
        return m_iReflex == kUncounted ? clipRingAs<true>(pEar, bForced) : clipRingAs<false>(pEar, bForced);
    }
    // The clipping of a tiny ring, which tests every corner (kEveryCorner), or of one
    // with an index: the choice is made once, not at every ear.
    template <bool kEveryCorner>
    bool clipRingAs(Node* pEar, bool bForced);
    bool anyBlocker(const Node* a, Node* b, const Node* c);
    bool anyCornerBlocks(const Node* a, const Node* b, const Node* c) const;

    // Ring upkeep.
    std::size_t collectRings(std::vector<Node*>& aRings, std::vector<Node*>* pPoints = nullptr);
    static Node* firstInBuffer(Node* pStart);
    void emit(const Node* a, const Node* b, const Node* c) {
        m_pOut[0] = indexOf(a);
        m_pOut[1] = indexOf(b);
        m_pOut[2] = indexOf(c);
        m_pOut += 3;
    }
    // p's index into the input ring.
    std::uint32_t indexOf(const Node* p) const {
        const auto k = static_cast<std::uint32_t>(p - m_pNodes);
        return m_bReversed ? m_iLast - k : k;
    }
    void unlink(Node* p);
    // Most corners passed to it block nothing and are in no quadtree: they cost no call.
    void refresh(Node* p) {
        if (p->bReflex || m_bTree) refreshIndexed(p);
    }
    void refreshIndexed(Node* p);
    void unmark(Node* p);
    std::uint64_t bitOf(const Node* p) const { return std::uint64_t{1} << (p - m_pNodes); }
    void countReflex(const std::vector<Node*>* pPoints = nullptr);
    Node* filter(Node* pStart, bool* pDropped = nullptr);
    Node* cureLocalCrossings(Node* pStart);
    void turnCounterClockwise(Node* pStart);
    void fan(Node* pStart);

    std::vector<std::uint32_t>& m_aOut;
    std::uint32_t* m_pOut = nullptr;  // the next triangle's place in m_aOut
    std::vector<Node>& m_aNodes;  // never grows after the start, so addresses hold
    const Node* m_pNodes = nullptr;  // its start, and the index of its last node
    std::uint32_t m_iLast = 0;
    Node* m_pFirst = nullptr;    // a point of the ring while it is still one loop
    bool m_bReversed = false;    // the nodes hold the ring's points from last to first
    int m_iAspect = 0;           // the power of two by which y was scaled more than x
    Box m_cBox{};                // the ring's, scaled
    Node m_cCentre;              // the centre of the ring's box
    std::vector<Node*> m_aRings;  // one node of each open ring, kept between cure rounds
    std::vector<Node*> m_aLeft;   // their points, which the cures index anew
    bool m_bOneLoop = true;
    bool m_bTangled = false;     // crosses itself too often to be taken apart
    bool m_bConvex = false;      // one loop whose every corner turns left
    bool m_bMaybeMonotone = false;  // along x
    std::uint32_t m_iWalk = 0;

    // Where ear blockers are looked up.
    static constexpr std::size_t kUncounted = std::numeric_limits<std::size_t>::max();
    std::size_t m_iReflex = kUncounted;  // corners that can block an ear (from 32 points; 0: convex)
    bool m_bBits = false;                // as the bits of m_iBlockers, bit k for node k
    std::uint64_t m_iBlockers = 0;
    bool m_bZOrder = false;              // along the z-order list
    bool m_bTree = false;                // in the quadtree: a scribble, or the list walked too far
    ZOrderList m_cList;
    ReflexIndex m_cTree;
};

// At least a quarter of the points (and at least one) went since the last round: a cure
// is repeated only while it pays, so the rounds of one cure cost a few passes at most.
bool shrankByAQuarter(std::size_t iNow, std::size_t iThen) {
    return iNow < iThen && iThen - iNow >= iThen / 4 + (iThen % 4 != 0);
}

void Triangulator::run(const Ring& aRing) {
    if (!linkRing(aRing)) return;
    separateLoops();
    indexPoints();
    if (clipEars(false)) return;
    // Out of ears: each cure is repeated while it takes a quarter of what is left, then
    // the next, stronger one takes over.
    std::size_t iBefore = std::numeric_limits<std::size_t>::max();
    Cure eCure = Cure::kTidy;
    for (;;) {
        const std::size_t iLeft = collectRings(m_aRings, &m_aLeft);
        if (m_aRings.empty()) return;
        if (!shrankByAQuarter(iLeft, iBefore) && eCure != Cure::kFan) eCure = static_cast<Cure>(int(eCure) + 1);
        iBefore = iLeft;
        if (!cureRound(eCure)) return;
    }
}

bool Triangulator::linkRing(const Ring& aRing) {
    const std::size_t n = aRing.size();
    if (n < 3 || n > std::numeric_limits<std::uint32_t>::max()) return false;
    Node* pLast = orderAndScale(aRing);
    if (!pLast) return false;  // not finite, or all on one line
    Node* pFirst = &m_aNodes.front();
    while (pLast != pFirst && equals(pLast, pFirst)) {
        pLast->bRemoved = true;
        pLast = pLast->prev;
    }
    pLast->next = pFirst;
    pFirst->prev = pLast;
    m_pFirst = pFirst;
    // Each triangle takes a point away for good and each loop keeps two: never more
    // than n - 2 triangles.
    m_aOut.resize(3 * (n - 2));
    m_pOut = m_aOut.data();
    return true;
}

// Nodes in one order whichever way the ring runs, so that a ring and its reverse give
// the same triangles. Each axis is scaled by its own power of two, which is exact and
// keeps the sign of every cross product, so that the box's sides are below one: no
// cross product of differences can overflow or underflow on finite input.
Node* Triangulator::orderAndScale(const Ring& aRing) {
    double fMinX = aRing[0][0], fMaxX = fMinX, fMinY = aRing[0][1], fMaxY = fMinY;
    // v - v is 0 for a finite v and NaN otherwise: the sum stays 0 only where every
    // coordinate is finite, at a few instructions a point.
    double fZero = 0.0;
    for (const auto& p : aRing) {
        fZero += (p[0] - p[0]) + (p[1] - p[1]);
        fMinX = std::min(fMinX, p[0]);
        fMaxX = std::max(fMaxX, p[0]);
        fMinY = std::min(fMinY, p[1]);
        fMaxY = std::max(fMaxY, p[1]);
    }
    if (fZero != 0.0) return nullptr;
    const Scale cX(fMinX, fMaxX), cY(fMinY, fMaxY);
    if (cX.bFlat || cY.bFlat) return nullptr;
    m_iAspect = cY.iShift - cX.iShift;
    m_cBox = {cX(fMinX), cY(fMinY), cX(fMaxX), cY(fMaxY)};
    m_cCentre.x = 0.5 * m_cBox.x0 + 0.5 * m_cBox.x1;
    m_cCentre.y = 0.5 * m_cBox.y0 + 0.5 * m_cBox.y1;
    const std::size_t n = aRing.size();
    m_aNodes.assign(n, Node{});  // the buffer may hold an earlier ring's nodes
    m_pNodes = m_aNodes.data();
    m_iLast = static_cast<std::uint32_t>(n - 1);
    // The area's sums taken as the points are scaled, the lowest-leftmost point found.
    double fArea = 0.0, fSize = 0.0;
    double fRunX = 0.0;  // the length run along x, forth and back
    double xPrev = cX(aRing[n - 1][0]), yPrev = cY(aRing[n - 1][1]);
    std::size_t iLow = 0;
    for (std::size_t k = 0; k < n; ++k) {
        Node& q = m_aNodes[k];
        q.x = cX(aRing[k][0]);
        q.y = cY(aRing[k][1]);
        const double dx = xPrev - q.x;
        const double f = dx * (yPrev + q.y);
        fRunX += std::fabs(dx);
        fArea += f;
        fSize += std::fabs(f);
        const Node& l = m_aNodes[iLow];
        if (q.x < l.x || (q.x == l.x && q.y < l.y)) iLow = k;
        xPrev = q.x;
        yPrev = q.y;
    }
    m_bReversed = !isCounterClockwise(fArea, fSize, iLow);
    // A ring monotone along x runs its box's width once forth and once back: one that
    // runs further (beyond the sum's rounding) is not, and needs no walk to tell.
    const double fSlack = 1.0 + 4.0 * (static_cast<double>(n) + 4.0) * std::numeric_limits<double>::epsilon();
    m_bMaybeMonotone = fRunX <= 2.0 * (m_cBox.x1 - m_cBox.x0) * fSlack;
    if (m_bReversed) {
        for (std::size_t k = 0, j = n - 1; k < j; ++k, --j) {
            std::swap(m_aNodes[k].x, m_aNodes[j].x);
            std::swap(m_aNodes[k].y, m_aNodes[j].y);
        }
    }
    Node* pLast = &m_aNodes[0];
    for (std::size_t k = 1; k < n; ++k) {
        Node& q = m_aNodes[k];
        if (equals(&q, pLast)) {  // a repeated point is one point
            q.bRemoved = true;
            continue;
        }
        pLast->next = &q;
        q.prev = pLast;
        pLast = &q;
    }
    return pLast;
}

Triangulator::Scale::Scale(double fMin, double fMax) {
    if (!(fMax > fMin)) {
        bFlat = true;
        return;
    }
    int iExponent = 0;
    const double fSide = fMax - fMin;
    if (std::isfinite(fSide)) {
        iExponent = exponentOf(fSide);
        iShift = -iExponent;
    } else {
        iExponent = exponentOf(0.5 * fMax - 0.5 * fMin);  // a side beyond the largest double
        iShift = -(iExponent + 1);
    }
    // 2^iShift is a normal number only within this range.
    if (iShift > -1000 && iShift < 1000) fFactor = powerOfTwo(iShift);
}

// The ring's winding, the same (reversed) for the ring reversed: the sign of its area
// where rounding cannot have decided it, else the turn at its lowest-leftmost point,
// which is a corner of its hull.
bool Triangulator::isCounterClockwise(double fArea, double fSize, std::size_t iLow) const {
    const std::size_t n = m_aNodes.size();
    const Node* pLow = &m_aNodes[iLow];
    // Every term and partial sum is rounded once at most, each by a part of the size.
    if (std::fabs(fArea) > 4.0 * (static_cast<double>(n) + 2.0) * std::numeric_limits<double>::epsilon() * fSize)
        return fArea > 0.0;
    std::size_t a = iLow, c = iLow;
    do a = (a + n - 1) % n;
    while (a != iLow && equals(&m_aNodes[a], pLow));
    do c = (c + 1) % n;
    while (c != iLow && equals(&m_aNodes[c], pLow));
    const double fTurn = orient(&m_aNodes[a], pLow, &m_aNodes[c]);
    return fTurn != 0.0 ? fTurn > 0.0 : fArea >= 0.0;
}

// A curve that crosses itself a few times becomes loops that do not, each turned
// counter-clockwise: a figure eight gives both its lobes. A side crossed twice is
// reconnected at one crossing per round; the rounds are few, as each takes apart
// every crossing whose sides no other crossing of that round touched.
void Triangulator::separateLoops() {
    constexpr int kRounds = 4;  // enough for the crossings a stroke makes, bounded for a scribble
    if (windsOnceAround(m_pFirst, m_cCentre)) {
        m_bConvex = isConvex(m_pFirst);
        return;
    }
    // Rings the size of a stroke only: beyond, the search costs about what the walk does
    // and a monotone ring that crosses itself, as a figure eight, would pay for both.
    constexpr std::size_t kMonotoneAtMost = 128;
    if (m_bMaybeMonotone && m_aNodes.size() <= kMonotoneAtMost && monotoneWithoutCrossings(m_pFirst)) return;
    bool bChanged = false;
    // After a round that changed a few sides, only those are searched again.
    constexpr std::size_t kChangedAtMost = 16;
    std::vector<Node*> aChanged;
    std::vector<Crossing> aKept;
    for (int iRound = 0; iRound < kRounds; ++iRound) {
        const Crossings cFound = iRound > 0 && aChanged.size() <= kChangedAtMost
                                     ? findCrossingsOf(m_aNodes, aChanged, std::move(aKept))
                                     : findCrossings(m_aNodes);
        m_bTangled = cFound.eEnd == Crossings::End::kScribbled;
        if (cFound.aFound.empty() || !reconnect(cFound.aFound)) break;
        bChanged = true;
        m_pFirst = nullptr;  // the ring may be loops now
        changedSides(cFound.aFound, aChanged, aKept);
    }
    if (!bChanged) return;
    std::vector<Node*>& aRings = m_aRings;
    collectRings(aRings);
    m_bOneLoop = aRings.size() <= 1;
    for (std::size_t k = 0; k < aRings.size(); ++k) {
        Node* p = aRings[k];
        do {
            p->iLoop = static_cast<std::uint32_t>(k);
            p = p->next;
        } while (p != aRings[k]);
        turnCounterClockwise(aRings[k]);
    }
}

// Every corner turns left: with the ring winding once round, no ear needs a test.
bool Triangulator::isConvex(const Node* pFirst) {
    const Node* p = pFirst;
    do {
        if (blocksEars(p)) return false;
        p = p->next;
    } while (p != pFirst);
    return true;
}

// After a reconnection: the sides it made, and those before them (whether a side
// crosses another can depend on the side after it), into aChanged; the crossings found
// between other sides into aKept.
void Triangulator::changedSides(const std::vector<Crossing>& aFound, std::vector<Node*>& aChanged,
                                std::vector<Crossing>& aKept) {
    const std::uint32_t iReconnected = m_iWalk;  // reconnect()'s mark
    ++m_iWalk;                                   // this one's: in aChanged
    aChanged.clear();
    // Each crossing makes two sides and changes the two before them: room for all at once.
    aChanged.reserve(4 * aFound.size());
    aKept.reserve(aFound.size());
    auto add = [&](Node* p) {
        if (p->iWalk == m_iWalk) return;
        p->iWalk = m_iWalk;
        aChanged.push_back(p);
    };
    for (const auto& [p, q] : aFound) {
        if (p->iWalk == iReconnected) add(p);
        if (q->iWalk == iReconnected) add(q);
    }
    const std::size_t iMade = aChanged.size();
    for (std::size_t k = 0; k < iMade; ++k) add(aChanged[k]->prev);
    aKept.clear();
    for (const auto& [p, q] : aFound)
        if (p->iWalk != m_iWalk && q->iWalk != m_iWalk) aKept.push_back({p, q});
}

// The side into each crossing is joined to the side out of the other one, so that the
// ring falls apart into loops that keep their direction and no longer cross there (the
// crossing point itself is cut off: only ring points make triangles).
bool Triangulator::reconnect(const std::vector<Crossing>& aCrossings) {
    ++m_iWalk;
    bool bChanged = false;
    for (const auto& [p, q] : aCrossings) {
        if (p->iWalk == m_iWalk || q->iWalk == m_iWalk) continue;  // crossed twice: next round
        Node* pn = p->next;
        Node* qn = q->next;
        // A loop of one or two points would make no triangle: such a small crossing is
        // left to the cure of local crossings.
        if (pn == q || pn->next == q || qn == p || qn->next == p) continue;
        p->iWalk = q->iWalk = m_iWalk;
        p->next = qn;
        qn->prev = p;
        q->next = pn;
        pn->prev = q;
        bChanged = true;
    }
    return bChanged;
}

// Tiny rings test every corner of the ring: marking those that can block an ear costs
// more than the steps it saves. Small ones keep them as the bits of a word, so that a
// test reads them alone; beyond a word, the list. Measured on drawn rings.
constexpr std::size_t kPointsMarked = 32, kPointsInBits = 64;

void Triangulator::indexPoints() {
    m_bBits = m_aNodes.size() >= kPointsMarked && m_aNodes.size() <= kPointsInBits;
    m_bZOrder = m_aNodes.size() > kPointsInBits;
    countReflex();
    if (!m_bZOrder) return;
    // A scribbled ring has long needle ears all over: the quadtree at once.
    m_bTree = m_bTangled;
    if (m_bTree)
        m_cTree.build(m_aNodes, m_bOneLoop);
    else
        m_cList.build(m_aNodes, m_cBox, m_iAspect);
}

bool Triangulator::clipEars(bool bForced) {
    if (m_pFirst) return clipRing(m_pFirst, bForced);
    // Taken apart: separateLoops collected the loops.
    bool bFinished = true;
    for (Node* p : m_aRings) bFinished = clipRing(p, bForced) && bFinished;
    return bFinished;
}

// After a clip the walk goes on at the next point, whose corner just changed: a run of
// points on a line is then cut as a fan at its end instead of walked round again.
template <bool kEveryCorner>
bool Triangulator::clipRingAs(Node* pEar, bool bForced) {
    Node* pStop = pEar;
    for (;;) {
        if (pEar->prev == pEar->next) return true;
        Node* a = pEar->prev;
        Node* c = pEar->next;
        if (turnsLeft(a, pEar, c) &&
            (bForced || !(kEveryCorner ? anyCornerBlocks(a, pEar, c) : anyBlocker(a, pEar, c)))) {
            emit(a, pEar, c);
            unlink(pEar);
            refresh(a);
            refresh(c);
            pEar = pStop = c;
            continue;
        }
        pEar = c;
        if (pEar != pStop) continue;
        // A tiny ring that stalls on points on a line or repeated drops them and goes
        // on, sparing the round of cures. Its ear tests read every corner as it is, so
        // no index needs building anew (rings with an index take the round).
        if (bForced || !kEveryCorner) return false;
        bool bDropped = false;
        pEar = pStop = filter(pEar, &bDropped);
        if (!bDropped) return false;
    }
}

bool Triangulator::anyBlocker(const Node* a, Node* b, const Node* c) {
    if (m_iReflex == 0) return false;
    if (m_bTree) return m_cTree.anyBlocker(a, b, c);
    if (m_bZOrder) {
        const bool bBlocked = m_cList.anyBlocker(a, b, c);
        // Past this many steps a test on average, the ears are long needles among many
        // reflex corners (points at random radii, combs, spirals), where walking the
        // list grows as n^2 and the quadtree's n^1.5 pays for building it. The rate is
        // judged from the first test, so a large ring spends little walking before the
        // handover; the allowance per point keeps rings of a few thousand points, whose
        // first ears are long but the rest short, on the cheaper list.
        constexpr std::size_t kStepsPerTest = 32, kStepsPerPoint = 4, kStepsAtLeast = 4096;
        if (m_cList.steps() > kStepsPerTest * m_cList.tests() + kStepsPerPoint * m_aNodes.size() + kStepsAtLeast) {
            m_bTree = true;
            m_cTree.build(m_aNodes, m_bOneLoop);
        }
        return bBlocked;
    }
    // The bits. Loops may lie inside one another; each is clipped on its own.
    const Box r = boxOf(a, b, c);
    for (std::uint64_t m = m_iBlockers & ~(bitOf(a) | bitOf(c)); m != 0; m &= m - 1) {
        const Node* p = m_pNodes + __builtin_ctzll(m);
        if (inBox(r, p) && p->iLoop == b->iLoop && inTriangle(a, b, c, p->x, p->y)) return true;
    }
    return false;
}

// A tiny ring's ear is tested against its every other corner.
bool Triangulator::anyCornerBlocks(const Node* a, const Node* b, const Node* c) const {
    const Box r = boxOf(a, b, c);
    for (const Node* p = c->next; p != a; p = p->next)
        if (inBox(r, p) && inTriangle(a, b, c, p->x, p->y) && blocksEars(p)) return true;
    return false;
}

bool Triangulator::cureRound(Cure eCure) {
    // Each cure leaves its ring in one piece and returns a node of it: no ring needs
    // collecting again. The clipping starts from each ring's first node in the buffer,
    // rings in that order, as after any other stage.
    m_bConvex = false;
    for (Node*& p : m_aRings) {
        switch (eCure) {
            case Cure::kTidy: p = filter(p); break;
            case Cure::kUntangle: p = cureLocalCrossings(p); turnCounterClockwise(p); break;
            case Cure::kForce: p = filter(p); turnCounterClockwise(p); break;
            case Cure::kFan: fan(p); break;
        }
        p = firstInBuffer(p);
    }
    if (eCure == Cure::kFan) return false;
    std::sort(m_aRings.begin(), m_aRings.end(), std::less<>());
    m_pFirst = nullptr;  // cures may have dropped it
    // Cures change corners every way: the index of blocking corners, which only loses
    // corners, is built anew over what is left, mostly a small part of the ring.
    countReflex(&m_aLeft);
    if (m_bTree)
        m_cTree.build(m_aNodes, m_bOneLoop);
    else if (m_bZOrder)
        m_cList.build(m_aNodes, m_cBox, m_iAspect, &m_aLeft);
    for (Node* p : m_aRings) clipRing(p, eCure == Cure::kForce);
    return true;
}

void Triangulator::unlink(Node* p) {
    p->next->prev = p->prev;
    p->prev->next = p->next;
    p->bRemoved = true;
    if (p->bReflex) unmark(p);
    if (m_bTree) m_cTree.erase(p);
}

// The node's neighbours changed: its corner may have turned convex, and its place in the
// quadtree follows it. A node of a finished ring blocks nothing.
void Triangulator::refreshIndexed(Node* p) {
    const bool bBlocks = blocksEars(p);
    if (p->bReflex && !bBlocks) unmark(p);
    if (!m_bTree) return;
    if (bBlocks)
        m_cTree.insert(p);
    else
        m_cTree.erase(p);
}

// p no longer blocks ears.
void Triangulator::unmark(Node* p) {
    p->bReflex = false;
    --m_iReflex;
    if (m_bZOrder)
        ZOrderList::unlink(p);
    else
        m_iBlockers &= ~bitOf(p);
}

// Marks and counts the corners that can block ears: once none is left, no ear needs a
// test. While ears are clipped no corner turns reflex, so the count only goes down
// until the ring is changed otherwise and counted anew. pPoints: where given, the only
// nodes that may still be in a ring (every other one already blocks nothing).
void Triangulator::countReflex(const std::vector<Node*>* pPoints) {
    if (!m_bZOrder && !m_bBits) {
        // Testing a tiny ring's every corner costs less than counting them, unless
        // there is none.
        m_iReflex = m_bConvex ? 0 : kUncounted;
        return;
    }
    m_iReflex = 0;
    m_iBlockers = 0;
    auto mark = [this](Node& q) {
        q.bReflex = !q.bRemoved && blocksEars(&q);
        m_iReflex += q.bReflex;
        if (m_bBits && q.bReflex) m_iBlockers |= bitOf(&q);
    };
    if (pPoints)
        for (Node* p : *pPoints) mark(*p);
    else
        for (Node& q : m_aNodes) mark(q);
}

// One node of every ring of three or more points still open; returns their points, and
// lists them in pPoints where given.
std::size_t Triangulator::collectRings(std::vector<Node*>& aRings, std::vector<Node*>* pPoints) {
    aRings.clear();
    aRings.reserve(4);  // a ring taken apart mostly falls into a few loops
    if (pPoints) pPoints->clear();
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
            if (pPoints)
                do {
                    pPoints->push_back(p);
                    p = p->next;
                } while (p != &q);
        }
    }
    return iPoints;
}

Node* Triangulator::firstInBuffer(Node* pStart) {
    Node* pFirst = pStart;
    for (Node* p = pStart->next; p != pStart; p = p->next) pFirst = std::min(pFirst, p, std::less<>());
    return pFirst;
}

// Drops repeated points and points on a line with their neighbours; returns a node
// that is still in the ring. pDropped: set where any point went.
Node* Triangulator::filter(Node* pStart, bool* pDropped) {
    Node* p = pStart;
    Node* pEnd = pStart;
    bool bAgain;
    do {
        bAgain = false;
        if (p->next == p) break;
        if (equals(p, p->next) || orient(p->prev, p, p->next) == 0.0) {
            Node* pPrev = p->prev;
            Node* pNext = p->next;
            unlink(p);
            refresh(pPrev);
            refresh(pNext);
            if (pDropped) *pDropped = true;
            p = pEnd = pPrev;
            if (p == p->next) break;
            bAgain = true;
        } else {
            p = p->next;
        }
    } while (bAgain || p != pEnd);
    return pEnd;
}

// Where the sides a-p and p.next-b cross, the ring makes a small loop: cut it off as the
// triangle (a, p, b) and join a to b.
Node* Triangulator::cureLocalCrossings(Node* pStart) {
    Node* p = pStart;
    do {
        Node* a = p->prev;
        Node* b = p->next->next;
        if (a == b || b == p) break;
        if (!equals(a, b) && intersects(a, p, p->next, b) && locallyInside(a, b) && locallyInside(b, a)) {
            // The loop may run either way; the triangle keeps the common winding, and a
            // flat one is not a triangle.
            const double f = orient(a, p, b);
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

// A ring that, taken as a whole, runs clockwise is a loop the other way round: reversed,
// its ears are left turns again.
void Triangulator::turnCounterClockwise(Node* pStart) {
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

// Last resort for what no clipping could take: a fan from one point, each triangle
// turned counter-clockwise and flat ones left out.
void Triangulator::fan(Node* pStart) {
    for (Node* p = pStart->next; p->next != pStart; p = p->next) {
        const double f = orient(pStart, p, p->next);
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

}  // namespace

}  // namespace ringclip

std::vector<std::uint32_t> triangulateRing(const std::vector<std::array<double, 2>>& aRing) {
    // Rings the size of a stroke keep their nodes in a buffer of the thread's, so that
    // the triangles are their only request for memory; larger ones, where that request
    // costs little beside the work, free theirs at once. The bound keeps the buffer near
    // a megabyte (64 bytes a node) and still spares a ring of ten thousand points
    // the fresh pages of its nodes, a good part of its time.
    constexpr std::size_t kBufferedPoints = 16384;
    thread_local std::vector<ringclip::Node> tBuffer;
    std::vector<ringclip::Node> aOwn;
    std::vector<std::uint32_t> aTriangles;
    ringclip::Triangulator(aTriangles, aRing.size() <= kBufferedPoints ? tBuffer : aOwn).run(aRing);
    return aTriangles;
}
