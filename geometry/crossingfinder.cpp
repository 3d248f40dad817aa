#include "geometry/crossingfinder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ringclip {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr Box kEmpty{kInf, kInf, -kInf, -kInf};  // meets nothing

// A side with its box, which is what the tests read first.
struct Side {
    Box s;
    Node* p;
};

Side sideFrom(Node* p) {
    const Node* pn = p->next;
    return {{std::min(p->x, pn->x), std::min(p->y, pn->y), std::max(p->x, pn->x), std::max(p->y, pn->y)}, p};
}

// The box round a and b.
Box merged(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Sides per leaf of the box tree: its neighbours in the ring share a leaf's box.
constexpr std::size_t kSidesPerLeaf = 4;

// A drawn curve crosses itself a few times; beyond one crossing in sixteen sides the
// loops would be too many and too small to be worth taking apart.
std::size_t crossingsWorthUndoing(std::size_t iSides) { return iSides / 16 + 16; }

// Without branches: most pairs do not meet, and which ones do is hard to foretell.
bool meet(const Box& a, const Box& b) {
    return (a.x0 <= b.x1) & (b.x0 <= a.x1) & (a.y0 <= b.y1) & (b.y0 <= a.y1);
}

// Whether a or b is the point c or d. Each point's x and y lie side by side in its node:
// compared as pairs, the four tests cost fewer instructions than their first turn.
bool shareAPoint(const Node* a, const Node* b, const Node* c, const Node* d) {
#if defined(__SSE2__)
    const __m128d va = _mm_load_pd(&a->x), vb = _mm_load_pd(&b->x), vc = _mm_load_pd(&c->x), vd = _mm_load_pd(&d->x);
    const __m128d ac = _mm_cmpeq_pd(va, vc), ad = _mm_cmpeq_pd(va, vd), bc = _mm_cmpeq_pd(vb, vc),
                  bd = _mm_cmpeq_pd(vb, vd);
    // x and y equal: each pair's two lanes anded.
    const __m128d a2 = _mm_and_pd(_mm_unpacklo_pd(ac, ad), _mm_unpackhi_pd(ac, ad));
    const __m128d b2 = _mm_and_pd(_mm_unpacklo_pd(bc, bd), _mm_unpackhi_pd(bc, bd));
    return _mm_movemask_pd(_mm_or_pd(a2, b2)) != 0;
#else
    return equals(a, c) || equals(a, d) || equals(b, c) || equals(b, d);
#endif
}

// Side pp' crosses side qq' (neither next to the other). Touching counts where p'
// lies on the inside of qq' and p'' on the other side of it than p, so that a ring
// through one of its own sides, as a figure-eight drawn through its centre point, is
// taken apart there too.
bool crosses(const Node* p, const Node* q) {
    const Node *pn = p->next, *qn = q->next;
    // Sides through one point meet only there, which is no crossing. Where a ring passes
    // through a point twice, those are most of the pairs tested, and this costs less
    // than the turns.
    if (shareAPoint(p, pn, q, qn)) return false;
    // Most pairs end here, q and q' beyond any rounding on one side of pp'.
    const double f1 = cross(p, pn, q), f2 = cross(p, pn, qn);
    if ((f1 > 2.0 * kTurnError && f2 > 2.0 * kTurnError) || (f1 < -2.0 * kTurnError && f2 < -2.0 * kTurnError))
        return false;
    const double o1 = orient(p, pn, q), o2 = orient(p, pn, qn);
    // Nor does it where q lies on pp' (only a side's far end may touch) or q and q' lie
    // on one side of it, as on a line through both sides.
    if (o1 == 0.0 || o1 * o2 > 0.0) return false;
    const double o3 = orient(q, qn, p), o4 = orient(q, qn, pn);
    const bool bApartQ = (o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0);
    const bool bApartP = (o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0);
    if (bApartQ && bApartP) return true;
    if (bApartQ && o3 != 0.0 && o4 == 0.0) return sign(orient(q, qn, pn->next)) == -sign(o3);
    if (bApartP && o1 != 0.0 && o2 == 0.0) return sign(orient(p, pn, qn->next)) == -sign(o1);
    return false;
}

// The search's arrays, kept by a thread between calls where they are small (see
// findCrossings).
struct Scratch {
    std::vector<Side> aSides;     // in the order of the nodes
    std::vector<Box> aBoxes;  // a complete binary tree, root at 1
};

// All the crossings of a ring of iSides sides, as the search ends with them: in ring
// order, as the reconnection expects (of two crossings on one side the first in the
// ring is taken apart first), or none where they are too many to be worth undoing.
Crossings inRingOrder(std::vector<Crossing> aFound, std::size_t iSides) {
    Crossings c;
    if (aFound.size() > crossingsWorthUndoing(iSides)) {
        c.eEnd = Crossings::End::kScribbled;
        return c;
    }
    std::sort(aFound.begin(), aFound.end(), [](const Crossing& l, const Crossing& r) {
        return std::less<>()(l.first, r.first) || (l.first == r.first && std::less<>()(l.second, r.second));
    });
    c.aFound = std::move(aFound);
    return c;
}

class Search {
public:
    Search(std::vector<Node>& aNodes, Scratch& cScratch) {
        // Room for a last leaf filled up with empty boxes.
        m_pSides = room(cScratch.aSides, aNodes.size() + kSidesPerLeaf - 1);
        std::size_t n = 0;
        for (Node& q : aNodes)
            if (!q.bRemoved && q.next != &q) m_pSides[n++] = sideFrom(&q);
        m_iSides = n;
        for (std::size_t k = n; k % kSidesPerLeaf != 0; ++k) m_pSides[k] = {kEmpty, nullptr};
        std::size_t iLeaves = 1;
        while (iLeaves * kSidesPerLeaf < n) iLeaves *= 2;
        m_iFirstLeaf = iLeaves;
        m_pBoxes = room(cScratch.aBoxes, 2 * iLeaves);
        for (std::size_t k = 0; k < iLeaves; ++k) {
            Box b = kEmpty;
            for (std::size_t j = k * kSidesPerLeaf; j < std::min(n, (k + 1) * kSidesPerLeaf); ++j)
                b = merged(b, m_pSides[j].s);
            m_pBoxes[iLeaves + k] = b;
        }
        for (std::size_t k = iLeaves; k-- > 1;) m_pBoxes[k] = merged(m_pBoxes[2 * k], m_pBoxes[2 * k + 1]);
        m_iTestsLeft = testsAllowed(n);
        m_iCrossingsLeft = crossingsWorthUndoing(n);
    }

    Crossings run() {
        if (selfJoin(1)) return inRingOrder(std::move(m_aFound), m_iSides);
        Crossings c;
        c.eEnd = m_iCrossingsLeft == 0 ? Crossings::End::kScribbled : Crossings::End::kBunched;
        return c;
    }

private:
    // A smooth ring's leaf meets its two neighbours in the ring and itself: about 1.5
    // leaves of tests a side; a ring beyond two leaves a side is a scribble, whose
    // crossings no few reconnections undo.
    static std::size_t testsAllowed(std::size_t iSides) { return 2 * kSidesPerLeaf * iSides + 1024; }

    // Each subtree, once joined within, is held to the allowance for its sides and
    // those before it: a ring that spends beyond it all along is cut short early
    // instead of at its end (the joins between subtrees still to come only add).
    bool selfJoin(std::size_t k) {
        if (k >= m_iFirstLeaf) return testLeaves(k, k);
        if (!selfJoin(2 * k) || !selfJoin(2 * k + 1) || !joinIfMeet(2 * k, 2 * k + 1)) return false;
        std::size_t iLast = k;  // the subtree's last leaf
        while (iLast < m_iFirstLeaf) iLast = 2 * iLast + 1;
        const std::size_t iSidesDone = std::min(m_iSides, (iLast - m_iFirstLeaf + 1) * kSidesPerLeaf);
        return testsAllowed(m_iSides) - m_iTestsLeft <= testsAllowed(iSidesDone);
    }

    // Two cells of one level of the tree; most pairs of cells are apart, so that is
    // tested before the call.
    bool joinIfMeet(std::size_t i, std::size_t j) { return !meet(m_pBoxes[i], m_pBoxes[j]) || join(i, j); }

    // Two cells of one level of the tree, whose boxes meet.
    bool join(std::size_t i, std::size_t j) {
        if (i >= m_iFirstLeaf) return testLeaves(i, j);
        return joinIfMeet(2 * i, 2 * j) && joinIfMeet(2 * i, 2 * j + 1) && joinIfMeet(2 * i + 1, 2 * j) &&
               joinIfMeet(2 * i + 1, 2 * j + 1);
    }

    bool testLeaves(std::size_t i, std::size_t j) {
        const std::size_t iBegin = (i - m_iFirstLeaf) * kSidesPerLeaf, jBegin = (j - m_iFirstLeaf) * kSidesPerLeaf;
        if (jBegin >= m_iSides) return true;  // a leaf past the last side (j >= i)
        // The last leaf is filled up with empty boxes, which meet nothing, but only its
        // sides count as tests.
        const std::size_t iCount = std::min(kSidesPerLeaf, m_iSides - iBegin);
        const std::size_t jCount = std::min(kSidesPerLeaf, m_iSides - jBegin);
        const std::size_t iTests = i == j ? iCount * (iCount - 1) / 2 : iCount * jCount;
        if (m_iTestsLeft < iTests) return false;
        m_iTestsLeft -= iTests;
        const Side* pI = m_pSides + iBegin;
        if (i == j) {
            // Sides next to each other in a leaf are mostly next to each other in the
            // ring, which needs no test (a filler side has no node and follows none).
            for (std::size_t a = 0; a < kSidesPerLeaf; ++a)
                for (std::size_t b = a + 1; b < kSidesPerLeaf; ++b) {
                    if (b == a + 1 && pI[b].p && pI[a].p->next == pI[b].p) continue;
                    if (meet(pI[a].s, pI[b].s) && !test(pI[a].p, pI[b].p)) return false;
                }
            return true;
        }
        const Side* pJ = m_pSides + jBegin;
        for (std::size_t a = 0; a < kSidesPerLeaf; ++a) {
            // Of two leaves that meet, most sides of one miss the other's box.
            if (!meet(pI[a].s, m_pBoxes[j])) continue;
            // The last side of a leaf is mostly followed by the first of the next.
            const std::size_t iFrom = a == kSidesPerLeaf - 1 && j == i + 1 && pI[a].p->next == pJ[0].p;
            for (std::size_t b = iFrom; b < kSidesPerLeaf; ++b)
                if (meet(pI[a].s, pJ[b].s) && !test(pI[a].p, pJ[b].p)) return false;
        }
        return true;
    }

    // False once the ring crosses itself too often to be worth taking apart.
    bool test(Node* p, Node* q) {
        if (q == p->next || p == q->next || !crosses(p, q)) return true;
        if (m_iCrossingsLeft == 0) return false;
        --m_iCrossingsLeft;
        m_aFound.push_back({p, q});
        return true;
    }

    Side* m_pSides = nullptr;
    std::size_t m_iSides = 0;
    Box* m_pBoxes = nullptr;  // a complete binary tree, root at 1
    std::size_t m_iFirstLeaf = 1;
    std::size_t m_iTestsLeft = 0, m_iCrossingsLeft = 0;
    std::vector<Crossing> m_aFound;
};

// Up to this many sides a sweep along x finds the crossings: sorting them costs less
// than building the tree, and the boxes fit on the stack.
constexpr std::size_t kSweepSides = 128;
// Up to this many sides they are sorted by insertion: beyond it the entries moved for
// a ring's long runs in the wrong direction cost more than merging its runs.
constexpr std::size_t kInsertionSides = 12;

// Sorts sides by their boxes' left ends. A ring runs left and right in long stretches:
// each stretch that runs left is turned round and the stretches are merged, a few
// passes where a sort from scratch takes log n. A few sides are moved by hand: the
// library's sort moves them with a call each, which costs more than the sort itself.
void sortByLeftEnd(Side* aEntries, std::size_t n) {
    if (n <= kInsertionSides) {
        for (std::size_t k = 1; k < n; ++k) {
            const Side e = aEntries[k];
            std::size_t j = k;
            for (; j > 0 && e.s.x0 < aEntries[j - 1].s.x0; --j) aEntries[j] = aEntries[j - 1];
            aEntries[j] = e;
        }
        return;
    }
    std::size_t aStarts[kSweepSides + 1];  // where each stretch begins, and n
    std::size_t iRuns = 0;
    for (std::size_t k = 0; k < n;) {
        aStarts[iRuns++] = k;
        std::size_t j = k + 1;
        if (j < n && aEntries[j].s.x0 < aEntries[k].s.x0) {
            while (j < n && aEntries[j].s.x0 <= aEntries[j - 1].s.x0) ++j;
            std::reverse(aEntries + k, aEntries + j);
        } else {
            while (j < n && aEntries[j].s.x0 >= aEntries[j - 1].s.x0) ++j;
        }
        k = j;
    }
    aStarts[iRuns] = n;
    Side aSpare[kSweepSides];
    Side* pFrom = aEntries;
    Side* pTo = aSpare;
    auto byLeftEnd = [](const Side& l, const Side& r) { return l.s.x0 < r.s.x0; };
    while (iRuns > 1) {
        std::size_t iMerged = 0;
        for (std::size_t r = 0; r < iRuns; r += 2) {
            const std::size_t iBegin = aStarts[r], iMid = aStarts[std::min(r + 1, iRuns)];
            const std::size_t iEnd = aStarts[std::min(r + 2, iRuns)];
            std::merge(pFrom + iBegin, pFrom + iMid, pFrom + iMid, pFrom + iEnd, pTo + iBegin, byLeftEnd);
            aStarts[iMerged++] = iBegin;
        }
        aStarts[iMerged] = n;
        iRuns = iMerged;
        std::swap(pFrom, pTo);
    }
    if (pFrom != aEntries) std::copy(pFrom, pFrom + n, aEntries);
}

// The sides sorted by their boxes' left ends; each is tested only against those that
// start before it ends. A ring's sides mostly lie side by side in x, so few pairs are
// tested, and those meet in x already.
Crossings sweepCrossings(Node* const* aSides, std::size_t n) {
    // Each side's box with the side, sorted as they are: the sweep reads them in order.
    // A side that starts beyond every end follows them, so that each walk ends on it.
    Side aEntries[kSweepSides + 1];
    for (std::size_t k = 0; k < n; ++k) aEntries[k] = sideFrom(aSides[k]);
    sortByLeftEnd(aEntries, n);
    aEntries[n] = {kEmpty, nullptr};
    std::vector<Crossing> aFound;
    for (std::size_t a = 0; a < n; ++a) {
        const Box& sa = aEntries[a].s;
        Node* p = aEntries[a].p;
        for (std::size_t b = a + 1; aEntries[b].s.x0 <= sa.x1; ++b) {
            const Box& sb = aEntries[b].s;
            if ((sb.y0 > sa.y1) | (sa.y0 > sb.y1)) continue;  // without a branch: hard to foretell
            Node* q = aEntries[b].p;
            if (q != p->next && p != q->next && crosses(p, q))
                aFound.push_back(std::less<>()(p, q) ? Crossing{p, q} : Crossing{q, p});
        }
    }
    return inRingOrder(std::move(aFound), n);
}

}  // namespace

Crossings findCrossingsOf(std::vector<Node>& aNodes, const std::vector<Node*>& aChanged, std::vector<Crossing> aKept) {
    std::vector<Crossing> aFound = std::move(aKept);
    // The changed sides with their boxes, and the box round them all, which most sides
    // miss: one pass over the sides serves every changed one.
    std::vector<Side> aMine;
    aMine.reserve(aChanged.size());
    Box cAll = kEmpty;
    for (Node* p : aChanged) {
        if (p->bRemoved || p->next == p) continue;
        aMine.push_back(sideFrom(p));
        cAll = merged(cAll, aMine.back().s);
    }
    auto isMine = [&aMine](const Node* q) {
        return std::any_of(aMine.begin(), aMine.end(), [q](const Side& a) { return a.p == q; });
    };
    std::size_t n = 0;
    for (Node& q : aNodes) {
        if (q.bRemoved || q.next == &q) continue;
        ++n;
        // Most sides lie wide of the changed ones, mostly told from x alone: a test that
        // ends early costs less here than one without branches.
        const Node* qn = q.next;
        if (std::max(q.x, qn->x) < cAll.x0 || std::min(q.x, qn->x) > cAll.x1 || std::max(q.y, qn->y) < cAll.y0 ||
            std::min(q.y, qn->y) > cAll.y1)
            continue;
        const Side b = sideFrom(&q);
        for (const Side& a : aMine) {
            Node* p = a.p;
            if (&q == p || !meet(a.s, b.s)) continue;
            // A pair of changed sides is tested once, from its first side.
            if (std::less<>()(&q, p) && isMine(&q)) continue;
            if (q.next == p || p->next == &q || !crosses(p, &q)) continue;
            aFound.push_back(std::less<>()(p, &q) ? Crossing{p, &q} : Crossing{&q, p});
        }
    }
    return inRingOrder(std::move(aFound), n);
}

bool windsOnceAround(const Node* pFirst, const Node& c) {
    // Counter-clockwise sides that pass the ray to the right of c: the turns.
    std::size_t iTurns = 0;
    const Node* p = pFirst;
    do {
        const Node* q = p->next;
        if (!turnsLeft(&c, p, q)) return false;
        iTurns += (p->y < c.y) & (q->y >= c.y);
        p = q;
    } while (p != pFirst);
    return iTurns == 1;
}

namespace {

// The first side of the ring's run to the right (the point after its last side to the
// left) and of its run to the left, or nulls where the ring is not monotone in x: more
// than one run each way, or two vertical sides in a row, along which a run could turn
// back on itself. Most rings that are not turn a third time within a few sides.
std::pair<const Node*, const Node*> monotoneRuns(const Node* pFirst) {
    const Node* pTurns[2] = {};  // the first side after each turn
    int iTurns = 0, iWay = 0;    // the last way in x taken, +1 or -1
    bool bVertical = false;
    const Node* pFirstAlong = nullptr;  // the first side that is not vertical
    const Node* p = pFirst;
    do {
        const Node* pn = p->next;
        if (pn->x == p->x) {
            if (bVertical) return {};
            bVertical = true;
        } else {
            bVertical = false;
            const int iNow = pn->x > p->x ? 1 : -1;
            if (iNow != iWay) {
                if (iWay == 0)
                    pFirstAlong = p;
                else if (iTurns == 2)
                    return {};
                else
                    pTurns[iTurns++] = p;
                iWay = iNow;
            }
        }
        p = pn;
    } while (p != pFirst);
    if (bVertical && pFirst->next->x == pFirst->x) return {};  // two in a row where it closes
    // The turn where the ring closes, between its last side that is not vertical and
    // its first.
    if ((pFirstAlong->next->x > pFirstAlong->x) != (iWay > 0)) {
        if (iTurns == 2) return {};
        pTurns[iTurns++] = pFirstAlong;
    }
    if (iTurns != 2) return {};
    // The run to the right starts after the last side to the left (a vertical side in
    // between goes with it); the run to the left at its first side.
    const bool bFirstRight = pTurns[0]->next->x > pTurns[0]->x;
    const Node* pRight = bFirstRight ? pTurns[0] : pTurns[1];
    const Node* pLeft = bFirstRight ? pTurns[1] : pTurns[0];
    if (pRight->prev->x == pRight->x) pRight = pRight->prev;
    return {pRight, pLeft};
}

// Joins the run to the right (sides from pRight to pLeft, in ring order) with the run to
// the left (from pRight back to pLeft, in reverse order), along both of which the sides'
// spans in x grow: each side of one is tested against the sides of the other whose
// boxes meet its own, found from a window that only moves on.
bool runsCross(const Node* pRight, const Node* pLeft) {
    const Node* pLeftEnd = pLeft->prev;  // past the run to the left, in reverse order
    const Node* pFrom = pRight->prev;
    for (const Node* p = pRight; p != pLeft; p = p->next) {
        const double x0 = p->x, x1 = p->next->x;
        const double y0 = std::min(p->y, p->next->y), y1 = std::max(p->y, p->next->y);
        // A side to the left that ends before this side starts ends before every later one.
        while (pFrom != pLeftEnd && pFrom->x < x0) pFrom = pFrom->prev;
        for (const Node* q = pFrom; q != pLeftEnd && q->next->x <= x1; q = q->prev) {
            if (std::max(q->y, q->next->y) < y0 || std::min(q->y, q->next->y) > y1) continue;
            if (q != p->next && p != q->next && crosses(p, q)) return true;
        }
    }
    return false;
}

}  // namespace

bool monotoneWithoutCrossings(const Node* pFirst) {
    const auto [pRight, pLeft] = monotoneRuns(pFirst);
    return pRight && !runsCross(pRight, pLeft);
}

Crossings findCrossings(std::vector<Node>& aNodes) {
    Node* aSides[kSweepSides];
    std::size_t n = 0;
    for (Node& q : aNodes) {
        if (q.bRemoved || q.next == &q) continue;
        if (n == kSweepSides) {
            // Rings the size of a stroke keep the search's arrays in a buffer of the
            // thread's, sparing them a request for memory and its clearing on every
            // call; the bound, as the triangulation's own for its nodes, keeps that
            // buffer near a megabyte (0.9 MB at the bound).
            constexpr std::size_t kBufferedSides = 16384;
            thread_local Scratch tScratch;
            Scratch cOwn;
            return Search(aNodes, aNodes.size() <= kBufferedSides ? tScratch : cOwn).run();
        }
        aSides[n++] = &q;
    }
    return sweepCrossings(aSides, n);
}

}  // namespace ringclip
