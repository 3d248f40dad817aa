#include "meshextract/fansplit.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// One side of a face at the vertex at hand, seen from there: the vertex at its other
// end, the corner (of those at the vertex) it belongs to, and whether it runs away
// from the vertex.
struct SideAtVertex {
    std::int32_t other;
    std::uint32_t corner;
    bool outgoing;
};

// Corners at one vertex up to which their sides are compared pairwise.
constexpr std::size_t kFewCorners = 16;

std::uint32_t findRoot(std::vector<std::uint32_t>& aParent, std::uint32_t i) {
    while (aParent[i] != i) i = aParent[i] = aParent[aParent[i]];
    return i;
}

}  // namespace

unsigned int getFaceSides(const FaceCornerInfo& cFace, unsigned int iSides) {
    return iSides == 4 && cFace.corners[3] == cFace.corners[2] ? 3u : iSides;
}

void mergeRepeatedCorners(mudbox::Store<FaceCornerInfo>& aFaces, unsigned int iSides) {
    std::size_t iKept = 0;
    for (std::size_t f = 0; f < aFaces.ItemCount(); ++f) {
        const FaceCornerInfo& cOld = aFaces[f];
        FaceCornerInfo cNew;
        cNew.corners[3] = -1;
        unsigned int n = 0;
        for (unsigned int c = 0; c < iSides; ++c) {
            const std::int32_t v = cOld.corners[c];
            if (std::find(cNew.corners, cNew.corners + n, v) == cNew.corners + n) cNew.corners[n++] = v;
        }
        if (n < 3) continue;  // no area of its own
        if (n < iSides) cNew.corners[3] = cNew.corners[2];
        aFaces[iKept++] = cNew;
    }
    aFaces.SetItemCount(iKept);
}

void splitVertexFans(mudbox::Store<FaceCornerInfo>& aFaces, unsigned int iSides, std::size_t iVertices,
                     mudbox::Store<std::int32_t>& aCopiedFrom) {
    aCopiedFrom.Clear();
    const std::size_t iSlots = aFaces.ItemCount() * iSides;

    // The corners at each vertex, in face order: vertex u's are
    // aCorners[aStart[u] .. aStart[u + 1]). Corner k is corner k % iSides of face
    // k / iSides; there are fewer than 2^31. A triangle held as a quad has three.
    mudbox::Store<std::uint32_t> aStart("extract fan starts");
    aStart.SetItemCount(iVertices + 1);
    std::size_t iCorners = 0;
    for (const FaceCornerInfo& f : aFaces) {
        const unsigned int iFaceSides = getFaceSides(f, iSides);
        for (unsigned int c = 0; c < iFaceSides; ++c) ++aStart[static_cast<std::size_t>(f.corners[c]) + 1];
        iCorners += iFaceSides;
    }
    for (std::size_t u = 0; u < iVertices; ++u) aStart[u + 1] += aStart[u];
    mudbox::Store<std::uint32_t> aCorners("extract fan corners");
    aCorners.SetItemCount(iCorners);
    // Placed with aStart[u] as vertex u's cursor, which then stands at u + 1's start.
    for (std::size_t k = 0; k < iSlots; ++k) {
        const FaceCornerInfo& f = aFaces[k / iSides];
        if (k % iSides < getFaceSides(f, iSides))
            aCorners[aStart[static_cast<std::size_t>(f.corners[k % iSides])]++] = static_cast<std::uint32_t>(k);
    }
    for (std::size_t u = iVertices; u > 0; --u) aStart[u] = aStart[u - 1];
    aStart[0] = 0;

    // The corners that move to a new vertex, applied only once all are known.
    struct Move {
        std::uint32_t corner;
        std::int32_t vertex;
    };
    mudbox::Store<Move> aMoves("extract fan moves");
    std::vector<SideAtVertex> aSides;
    std::vector<std::uint32_t> aParent;
    std::vector<std::int32_t> aFanVertex;
    std::int32_t iNext = static_cast<std::int32_t>(iVertices);
    for (std::size_t u = 0; u < iVertices; ++u) {
        const std::size_t b = aStart[u], d = aStart[u + 1] - b;
        if (d < 2) continue;

        aParent.resize(d);
        std::iota(aParent.begin(), aParent.end(), std::uint32_t(0));
        // Faces meet across an edge at u only where it is a plain inner edge: its two
        // sides, and no more, run it opposite ways.
        if (d <= kFewCorners) {
            // The usual case: compare the corners' sides pairwise.
            std::int32_t aNext[kFewCorners], aPrev[kFewCorners];
            for (std::size_t i = 0; i < d; ++i) {
                const std::uint32_t k = aCorners[b + i];
                const FaceCornerInfo& f = aFaces[k / iSides];
                const unsigned int iCorner = k % iSides, n = getFaceSides(f, iSides);
                aNext[i] = f.corners[(iCorner + 1) % n];
                aPrev[i] = f.corners[(iCorner + n - 1) % n];
            }
            for (std::size_t i = 0; i < d; ++i) {
                // Edge u-w with w = aNext[i]: i runs it outwards; look for the sides
                // that run it inwards and any other that runs it outwards.
                const std::int32_t w = aNext[i];
                std::size_t iBack = d, iOthers = 0;
                for (std::size_t j = 0; j < d; ++j) {
                    if (aPrev[j] == w) {
                        ++iOthers;
                        iBack = j;
                    }
                    if (j != i && aNext[j] == w) ++iOthers;
                }
                if (iOthers == 1 && iBack < d)
                    aParent[findRoot(aParent, static_cast<std::uint32_t>(i))] =
                        findRoot(aParent, static_cast<std::uint32_t>(iBack));
            }
        } else {
            aSides.clear();
            for (std::size_t i = 0; i < d; ++i) {
                const std::uint32_t k = aCorners[b + i];
                const FaceCornerInfo& f = aFaces[k / iSides];
                const unsigned int iCorner = k % iSides, n = getFaceSides(f, iSides);
                const auto iLocal = static_cast<std::uint32_t>(i);
                aSides.push_back(SideAtVertex{f.corners[(iCorner + 1) % n], iLocal, true});
                aSides.push_back(SideAtVertex{f.corners[(iCorner + n - 1) % n], iLocal, false});
            }
            std::sort(aSides.begin(), aSides.end(),
                      [](const SideAtVertex& x, const SideAtVertex& y) { return x.other < y.other; });
            for (std::size_t s = 0; s < aSides.size();) {
                std::size_t e = s + 1;
                while (e < aSides.size() && aSides[e].other == aSides[s].other) ++e;
                if (e - s == 2 && aSides[s].outgoing != aSides[s + 1].outgoing)
                    aParent[findRoot(aParent, aSides[s].corner)] = findRoot(aParent, aSides[s + 1].corner);
                s = e;
            }
        }

        // The fan of the first corner keeps u; each further fan takes a new vertex.
        const std::uint32_t iFirstFan = findRoot(aParent, 0);
        std::size_t i = 1;
        while (i < d && findRoot(aParent, static_cast<std::uint32_t>(i)) == iFirstFan) ++i;
        if (i == d) continue;
        aFanVertex.assign(d, -1);
        aFanVertex[iFirstFan] = static_cast<std::int32_t>(u);
        for (; i < d; ++i) {
            const std::uint32_t r = findRoot(aParent, static_cast<std::uint32_t>(i));
            if (aFanVertex[r] < 0) {
                aFanVertex[r] = iNext++;
                aCopiedFrom.Add(static_cast<std::int32_t>(u));
            }
            if (r != iFirstFan) aMoves.Add(Move{aCorners[b + i], aFanVertex[r]});
        }
    }

    for (const Move& m : aMoves) {
        FaceCornerInfo& f = aFaces[m.corner / iSides];
        const unsigned int iCorner = m.corner % iSides;
        // The repeated corner of a triangle held as a quad moves with its first.
        if (iSides == 4 && iCorner == 2 && f.corners[3] == f.corners[2]) f.corners[3] = m.vertex;
        f.corners[iCorner] = m.vertex;
    }
}
