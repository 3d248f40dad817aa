#include "geometry/zorderlist.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ringclip {

namespace {

// Bits of a cell's place along one axis: 16 fill a 32-bit code.
constexpr int kMostBits = 16, kFewestBits = 8;
// An aspect beyond this many powers of two gives the short axis a single cell anyway.
constexpr int kMaxAspect = 60;

// The 16 bits of v spread to the even bits.
constexpr std::uint32_t spread(std::uint32_t v) {
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

// v's cell along one axis; never decreasing in v, so a box's points have codes between
// those of its corners. v lies in the ring's box, from v0: only rounding can take it
// past the last cell.
std::uint32_t cell(double v, double v0, double fScale, double fLast) {
    return static_cast<std::uint32_t>(std::min((v - v0) * fScale, fLast));
}

// spread() of every byte: a code is then four lookups instead of sixteen bit steps.
struct SpreadTable {
    constexpr SpreadTable() {
        for (std::uint32_t v = 0; v < 256; ++v) aBits[v] = static_cast<std::uint16_t>(spread(v));
    }
    std::uint32_t operator()(std::uint32_t v) const { return aBits[v & 0xffu] | (std::uint32_t{aBits[v >> 8]} << 16); }
    std::uint16_t aBits[256] = {};
};
constexpr SpreadTable kSpread;

// The ring's box cut into cells, whose codes the curve follows.
struct Grid {
    double fX0 = 0.0, fY0 = 0.0, fScaleX = 0.0, fScaleY = 0.0;
    double fLast = 0.0;  // the last cell along each axis
};

std::uint32_t code(const Grid& g, double x, double y) {
    return kSpread(cell(x, g.fX0, g.fScaleX, g.fLast)) | (kSpread(cell(y, g.fY0, g.fScaleY, g.fLast)) << 1);
}

// Sorts keys by the iCodeBits lowest bits of their upper half, a digit at a time from
// the lowest, all counts taken in one read: a few passes over the keys where a
// comparison sort would take log n. Each pass costs its keys and its digit's counts:
// short digits for few keys. pSpare: room for as many keys; the two are swapped where
// the last pass wrote there.
void sortByCode(std::uint64_t*& pKeys, std::uint64_t*& pSpare, std::size_t n, int iCodeBits) {
    constexpr int kLongDigit = 11;
    const int iDigitBits = n < 4096 ? 8 : kLongDigit;
    const int iDigits = (iCodeBits + iDigitBits - 1) / iDigitBits;
    const std::size_t iValues = std::size_t{1} << iDigitBits;
    std::uint32_t aCounts[3 << kLongDigit];  // the most: 32 bits in long digits
    std::fill(aCounts, aCounts + iDigits * iValues, 0u);
    auto digit = [iDigitBits, iValues](std::uint64_t k, int d) {
        return static_cast<std::size_t>((k >> (32 + iDigitBits * d)) & (iValues - 1));
    };
    for (std::size_t k = 0; k < n; ++k)
        for (int d = 0; d < iDigits; ++d) ++aCounts[d * iValues + digit(pKeys[k], d)];
    for (int d = 0; d < iDigits; ++d) {
        std::uint32_t* aStart = &aCounts[d * iValues];
        std::uint32_t iSum = 0;
        for (std::size_t v = 0; v < iValues; ++v) iSum += std::exchange(aStart[v], iSum);
        for (std::size_t k = 0; k < n; ++k) pSpare[aStart[digit(pKeys[k], d)]++] = pKeys[k];
        std::swap(pKeys, pSpare);
    }
}

}  // namespace

void ZOrderList::build(std::vector<Node>& aNodes, const Box& cBox, int iAspect, const std::vector<Node*>* pPoints) {
    const double x0 = cBox.x0, y0 = cBox.y0, x1 = cBox.x1, y1 = cBox.y1;
    // One cell size in the ring's own units for both axes: a long flat ring gets few
    // rows, so an ear of a few cells spans a short stretch of codes however it lies.
    iAspect = std::clamp(iAspect, -kMaxAspect, kMaxAspect);
    const double fSide = std::max(x1 - x0, std::ldexp(y1 - y0, -iAspect));
    // Cells per axis: some four per point, which is as fine as cells need be for the
    // walks to stay within an ear's box, and spares the sort the digits beyond.
    int iBits = kFewestBits;
    while (iBits < kMostBits && (std::size_t{1} << (iBits - 2)) < aNodes.size()) ++iBits;
    Grid g;
    g.fX0 = x0;
    g.fY0 = y0;
    g.fLast = static_cast<double>((1u << iBits) - 1);
    g.fScaleX = fSide > 0.0 ? g.fLast / fSide : 0.0;
    g.fScaleY = std::ldexp(g.fScaleX, -iAspect);
    // Code and place in one key: the list follows the codes, ties the ring's order.
    // The keys keep their memory between rings of one thread, up to the size of a long
    // stroke (as the triangulation's nodes do): fresh pages cost a good part of a sort.
    constexpr std::size_t kKeptKeys = 16384;
    thread_local std::vector<std::uint64_t> tKeys, tSpare;
    std::vector<std::uint64_t> aOwnKeys, aOwnSpare;
    const bool bKept = aNodes.size() <= kKeptKeys;
    std::vector<std::uint64_t>& aKeys = bKept ? tKeys : aOwnKeys;
    std::vector<std::uint64_t>& aSpare = bKept ? tSpare : aOwnSpare;
    std::uint64_t* pKeys = room(aKeys, pPoints ? pPoints->size() : aNodes.size());
    std::size_t n = 0;
    auto add = [&](Node& q) {
        q.prevZ = q.nextZ = nullptr;
        if (q.bRemoved) return;
        q.z = code(g, q.x, q.y);
        pKeys[n++] = (std::uint64_t{q.z} << 32) | static_cast<std::uint64_t>(&q - aNodes.data());
    };
    if (pPoints)
        for (Node* p : *pPoints) add(*p);
    else
        for (Node& q : aNodes) add(q);
    // Below this many a comparison sort is the quicker: the passes cost their counts.
    constexpr std::size_t kRadixSortAt = 512;
    if (n >= kRadixSortAt) {
        std::uint64_t* pSpare = room(aSpare, n);
        sortByCode(pKeys, pSpare, n, 2 * iBits);
    } else {
        std::sort(pKeys, pKeys + n);
    }
    // Only corners that can block an ear are linked; every other point keeps the
    // nearest of them on each side, where an ear test at that point starts walking.
    Node* pBefore = nullptr;
    for (std::size_t k = 0; k < n; ++k) {
        Node* p = &aNodes[pKeys[k] & 0xffffffffu];
        p->prevZ = pBefore;
        if (p->bReflex) pBefore = p;
    }
    Node* pAfter = nullptr;
    for (std::size_t k = n; k-- > 0;) {
        Node* p = &aNodes[pKeys[k] & 0xffffffffu];
        p->nextZ = pAfter;
        if (p->bReflex) pAfter = p;
    }
}

bool ZOrderList::anyBlocker(const Node* a, Node* b, const Node* c) {
    const Box r = boxOf(a, b, c);
    auto blocks = [&](const Node* p) {
        return inBox(r, p) && p != a && p != c && p->iLoop == b->iLoop && inTriangle(a, b, c, p->x, p->y) &&
               blocksEars(p);
    };
    // The codes of the box's corners from those of a, b and c: a cell never decreases
    // along its axis, so the corner's cell on each axis is the least (most) of theirs,
    // and each axis has its own bits of the code.
    constexpr std::uint32_t kX = 0x55555555u, kY = ~kX;
    const std::uint32_t za = a->z, zb = b->z, zc = c->z;
    const std::uint32_t zLo = std::min({za & kX, zb & kX, zc & kX}) | std::min({za & kY, zb & kY, zc & kY});
    const std::uint32_t zHi = std::max({za & kX, zb & kX, zc & kX}) | std::max({za & kY, zb & kY, zc & kY});
    // b's nearest corners on the curve may have left the list since it was built: their
    // own links lead on to the nearest ones still in it.
    std::size_t iHops = 0;
    while (b->nextZ && !b->nextZ->bReflex) b->nextZ = b->nextZ->nextZ, ++iHops;
    while (b->prevZ && !b->prevZ->bReflex) b->prevZ = b->prevZ->prevZ, ++iHops;
    // Both ways at once: a blocker mostly lies near the ear, on either side of it.
    const Node* pUp = b->nextZ;
    const Node* pDown = b->prevZ;
    std::size_t iSteps = 1 + iHops;
    bool bFound = false;
    for (; !bFound && pUp && pUp->z <= zHi && pDown && pDown->z >= zLo; iSteps += 2) {
        bFound = blocks(pUp) || blocks(pDown);
        pUp = pUp->nextZ;
        pDown = pDown->prevZ;
    }
    for (; !bFound && pUp && pUp->z <= zHi; pUp = pUp->nextZ, ++iSteps) bFound = blocks(pUp);
    for (; !bFound && pDown && pDown->z >= zLo; pDown = pDown->prevZ, ++iSteps) bFound = blocks(pDown);
    m_iSteps += iSteps;
    ++m_iTests;
    return bFound;
}

}  // namespace ringclip
