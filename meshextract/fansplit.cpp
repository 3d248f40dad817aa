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

std::uint32_t findRoot(std::vector<std::uint32_t>& aParent, std::uint32_t i) {
    while (aParent[i] != i) i = aParent[i] = aParent[aParent[i]];
    return i;
}

}  // namespace

bool hasRepeatedCorners(const mudbox::Store<FaceCornerInfo>& aFaces, unsigned int iSides) {
    for (const FaceCornerInfo& f : aFaces)
        for (unsigned int i = 0; i + 1 < iSides; ++i)
            for (unsigned int j = i + 1; j < iSides; ++j)
                if (f.corners[i] == f.corners[j]) return true;
    return false;
}

void splitVertexFans(mudbox::Store<FaceCornerInfo>& aFaces, unsigned int iSides, std::size_t iVertices,
                     mudbox::Store<std::int32_t>& aCopiedFrom) {
    aCopiedFrom.Clear();
    const std::size_t iCorners = aFaces.ItemCount() * iSides;

    // The corners at each vertex, in face order: vertex u's are
    // aCorners[aStart[u] .. aStart[u + 1]).
    mudbox::Store<std::size_t> aStart("extract fan starts");
    aStart.SetItemCount(iVertices + 1);
    for (const FaceCornerInfo& f : aFaces)
        for (unsigned int c = 0; c < iSides; ++c) ++aStart[static_cast<std::size_t>(f.corners[c]) + 1];
    for (std::size_t u = 0; u < iVertices; ++u) aStart[u + 1] += aStart[u];
    mudbox::Store<std::size_t> aCorners("extract fan corners");
    aCorners.SetItemCount(iCorners);
    {
        mudbox::Store<std::size_t> aAt("extract fan fill");
        aAt.SetItemCount(iVertices);
        std::copy(aStart.begin(), aStart.begin() + static_cast<std::ptrdiff_t>(iVertices), aAt.begin());
        for (std::size_t k = 0; k < iCorners; ++k)
            aCorners[aAt[static_cast<std::size_t>(aFaces[k / iSides].corners[k % iSides])]++] = k;
    }

    // The new vertex of each corner, applied only once all are known.
    mudbox::Store<std::int32_t> aVertexOf("extract fan vertices");
    aVertexOf.SetItemCount(iCorners);
    std::vector<SideAtVertex> aSides;
    std::vector<std::uint32_t> aParent;
    std::vector<std::int32_t> aFanVertex;
    std::int32_t iNext = static_cast<std::int32_t>(iVertices);
    for (std::size_t u = 0; u < iVertices; ++u) {
        const std::size_t b = aStart[u], d = aStart[u + 1] - b;
        for (std::size_t i = 0; i < d; ++i) aVertexOf[aCorners[b + i]] = static_cast<std::int32_t>(u);
        if (d < 2) continue;

        aSides.clear();
        for (std::size_t i = 0; i < d; ++i) {
            const std::size_t k = aCorners[b + i];
            const std::int32_t* c = aFaces[k / iSides].corners;
            const unsigned int iCorner = static_cast<unsigned int>(k % iSides);
            const auto iLocal = static_cast<std::uint32_t>(i);
            aSides.push_back(SideAtVertex{c[(iCorner + 1) % iSides], iLocal, true});
            aSides.push_back(SideAtVertex{c[(iCorner + iSides - 1) % iSides], iLocal, false});
        }
        std::sort(aSides.begin(), aSides.end(),
                  [](const SideAtVertex& a, const SideAtVertex& b) { return a.other < b.other; });

        // Faces meet across an edge at u only where it is a plain inner edge.
        aParent.resize(d);
        std::iota(aParent.begin(), aParent.end(), std::uint32_t(0));
        for (std::size_t s = 0; s < aSides.size();) {
            std::size_t e = s + 1;
            while (e < aSides.size() && aSides[e].other == aSides[s].other) ++e;
            if (e - s == 2 && aSides[s].outgoing != aSides[s + 1].outgoing)
                aParent[findRoot(aParent, aSides[s].corner)] = findRoot(aParent, aSides[s + 1].corner);
            s = e;
        }

        aFanVertex.assign(d, -1);
        const std::uint32_t iFirstFan = findRoot(aParent, 0);
        aFanVertex[iFirstFan] = static_cast<std::int32_t>(u);
        for (std::uint32_t i = 1; i < d; ++i) {
            const std::uint32_t r = findRoot(aParent, i);
            if (aFanVertex[r] < 0) {
                aFanVertex[r] = iNext++;
                aCopiedFrom.Add(static_cast<std::int32_t>(u));
            }
            aVertexOf[aCorners[b + i]] = aFanVertex[r];
        }
    }

    if (aCopiedFrom.IsEmpty()) return;
    for (std::size_t k = 0; k < iCorners; ++k) aFaces[k / iSides].corners[k % iSides] = aVertexOf[k];
}
