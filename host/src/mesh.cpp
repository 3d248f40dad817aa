#include "mudbox/mesh.h"

#include <sys/mman.h>
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace mudbox {

namespace {

inline Vector cross(const Vector& a, const Vector& b) {
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// lround(c * 32767), clamped to the unit range.
inline std::int16_t pack(float c) {
    double d = static_cast<double>(c) * 32767.0;
    if (!(d < 32767.0)) return d != d ? 0 : 32767;
    if (!(d > -32767.0)) return -32767;
    return static_cast<std::int16_t>(static_cast<int>(d >= 0.0 ? d + 0.5 : d - 0.5));
}

constexpr std::size_t kMapFrom = std::size_t(1) << 20;  // smaller blocks come from the heap

// Elements per task in fills and scans, faces per task when listing faces by block.
constexpr std::size_t kGrain = std::size_t(1) << 15;
constexpr std::size_t kFaceChunk = std::size_t(1) << 14;
// The updates split the vertices into blocks of a power of two (at least 2^12), about
// kBlocks of them on large meshes; each block is one task that touches only its own
// vertices and sides, so no two tasks write the same place and nothing needs locking.
constexpr unsigned int kMinBlockShift = 12;
constexpr std::size_t kBlocks = 256;

// Calls body(begin, end) on pieces of [iBegin, iEnd), in parallel when there are several.
template <class Body>
void forRanges(std::size_t iBegin, std::size_t iEnd, std::size_t iGrain, const Body& body) {
    if (iEnd - iBegin <= iGrain) {
        if (iBegin < iEnd) body(iBegin, iEnd);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(iBegin, iEnd, iGrain),
                      [&body](const tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); });
}

// Sets p[0..n) to v, elements not yet set included.
template <class T>
void fill(T* p, std::size_t n, const T& v) {
    forRanges(0, n, kGrain, [p, &v](std::size_t b, std::size_t e) { std::uninitialized_fill(p + b, p + e, v); });
}

unsigned int maxOf(const unsigned int* p, std::size_t n) {
    auto maxIn = [p](std::size_t b, std::size_t e, unsigned int m) {
        for (std::size_t i = b; i < e; ++i) m = std::max(m, p[i]);
        return m;
    };
    if (n <= kGrain) return maxIn(0, n, 0u);
    return tbb::parallel_reduce(
        tbb::blocked_range<std::size_t>(0, n, kGrain), 0u,
        [&maxIn](const tbb::blocked_range<std::size_t>& r, unsigned int m) { return maxIn(r.begin(), r.end(), m); },
        [](unsigned int a, unsigned int b) { return std::max(a, b); });
}

// Ascending order; the lists are mostly short and nearly sorted already.
template <class T>
void sortList(T* b, T* e) {
    if (e - b > 32) {
        std::sort(b, e);
        return;
    }
    for (T* i = b + 1; i < e; ++i) {
        const T x = *i;
        T* j = i;
        for (; j > b && x < j[-1]; --j) *j = j[-1];
        *j = x;
    }
}

// The faces of S corners listed per block of 2^iShift vertices, in face order, each face
// under every block one of its corners lies in; faces with a corner at or past
// iVertices are left out. Block b's faces are aFaces[aStart[b] .. aStart[b + 1]).
template <unsigned int S>
struct FacesByBlock {
    unsigned int iShift;
    std::size_t iBlocks;
    std::vector<std::size_t> aStart;
    std::unique_ptr<unsigned int[]> aFaces;  // not zeroed: every place is set

    FacesByBlock(const unsigned int* pIndices, unsigned int iFaces, std::size_t iVertices) : iShift(kMinBlockShift) {
        while ((iVertices >> iShift) >= kBlocks) ++iShift;
        iBlocks = iVertices ? ((iVertices - 1) >> iShift) + 1 : 0;
        // Counted per (piece of faces, block), then placed piece by piece: each list comes
        // out in face order without any sorting.
        const std::size_t iPieces = (iFaces + kFaceChunk - 1) / kFaceChunk;
        std::vector<std::size_t> aAt(iPieces * iBlocks, 0);
        auto eachBlock = [=](unsigned int f, const auto& visit) {
            const unsigned int* c = pIndices + static_cast<std::size_t>(f) * S;
            for (unsigned int k = 0; k < S; ++k)
                if (c[k] >= iVertices) return;
            const unsigned int b0 = c[0] >> iShift;
            visit(b0);
            bool bOne = true;
            for (unsigned int k = 1; k < S; ++k) bOne &= c[k] >> iShift == b0;
            if (bOne) return;  // the usual case
            for (unsigned int k = 1; k < S; ++k) {
                const unsigned int b = c[k] >> iShift;
                bool bSeen = false;
                for (unsigned int j = 0; j < k; ++j) bSeen |= c[j] >> iShift == b;
                if (!bSeen) visit(b);
            }
        };
        auto pieces = [&](const auto& visit) {
            forRanges(0, iPieces, 1, [&](std::size_t pb, std::size_t pe) {
                for (std::size_t p = pb; p < pe; ++p) {
                    std::size_t* pAt = aAt.data() + p * iBlocks;
                    const std::size_t fe = std::min<std::size_t>(iFaces, (p + 1) * kFaceChunk);
                    for (unsigned int f = static_cast<unsigned int>(p * kFaceChunk); f < fe; ++f)
                        eachBlock(f, [&](unsigned int b) { visit(pAt[b], f); });
                }
            });
        };
        pieces([](std::size_t& iCount, unsigned int) { ++iCount; });
        aStart.resize(iBlocks + 1);
        std::size_t iTotal = 0;
        for (std::size_t b = 0; b < iBlocks; ++b) {
            aStart[b] = iTotal;
            for (std::size_t p = 0; p < iPieces; ++p) {
                const std::size_t iCount = aAt[p * iBlocks + b];
                aAt[p * iBlocks + b] = iTotal;
                iTotal += iCount;
            }
        }
        aStart[iBlocks] = iTotal;
        aFaces.reset(new unsigned int[iTotal]);
        unsigned int* pFaces = aFaces.get();
        pieces([pFaces](std::size_t& iAt, unsigned int f) { pFaces[iAt++] = f; });
    }

    // body(first vertex, end vertex, first face, end face) on every block, in parallel.
    template <class Body>
    void forBlocks(std::size_t iVertices, const Body& body) const {
        forRanges(0, iBlocks, 1, [&](std::size_t bb, std::size_t be) {
            for (std::size_t b = bb; b < be; ++b)
                body(b << iShift, std::min(iVertices, (b + 1) << iShift), aFaces.get() + aStart[b],
                     aFaces.get() + aStart[b + 1]);
        });
    }
};

// The sides on one edge between vertices iLow < (the other end), each as
// (other end << 32 | side), in side order. Each side gets the face of the first side
// (in side order) running the edge the other way on another face, or else of the first
// running it the same way on another face, or -1.
template <unsigned int S>
void pairSides(const std::uint64_t* b, const std::uint64_t* e, unsigned int iLow, const unsigned int* pIndices,
               int* pAdjacency) {
    const unsigned int s0 = static_cast<unsigned int>(*b);
    if (e - b == 1) {
        pAdjacency[s0] = -1;
        return;
    }
    if (e - b == 2) {  // every side of a closed two-manifold
        const unsigned int s1 = static_cast<unsigned int>(b[1]), f0 = s0 / S, f1 = s1 / S;
        pAdjacency[s0] = f0 != f1 ? static_cast<int>(f1) : -1;
        pAdjacency[s1] = f0 != f1 ? static_cast<int>(f0) : -1;
        return;
    }
    // Per direction (1: from the other end to iLow): the face of its first side, and the
    // first face after that one that differs from it.
    long long aFirst[2] = {-1, -1}, aNext[2] = {-1, -1};
    for (const std::uint64_t* p = b; p < e; ++p) {
        const unsigned int iSide = static_cast<unsigned int>(*p);
        const int d = pIndices[iSide] != iLow;
        const long long f = iSide / S;
        if (aFirst[d] < 0)
            aFirst[d] = f;
        else if (aNext[d] < 0 && f != aFirst[d])
            aNext[d] = f;
    }
    for (const std::uint64_t* p = b; p < e; ++p) {
        const unsigned int iSide = static_cast<unsigned int>(*p);
        const int d = pIndices[iSide] != iLow;
        const long long f = iSide / S;
        auto firstOther = [&](int i) { return aFirst[i] >= 0 && aFirst[i] != f ? aFirst[i] : aNext[i]; };
        long long g = firstOther(1 - d);
        if (g < 0) g = firstOther(d);
        pAdjacency[iSide] = static_cast<int>(g);
    }
}

// Neighbours of every side of iFaces faces of S sides, all indices below iVertices. A side
// belongs to the block of the smaller vertex of its edge (a collapsed side to that of its
// vertex): the block holds every side on the edges it owns, so blocks are matched apart.
template <unsigned int S>
void findNeighbours(const unsigned int* pIndices, unsigned int iFaces, std::size_t iVertices, int* pAdjacency) {
    const FacesByBlock<S> cLists(pIndices, iFaces, iVertices);
    struct Scratch {
        std::vector<unsigned int> aStart, aSides;
        std::vector<std::uint64_t> aKeys;
    };
    tbb::enumerable_thread_specific<Scratch> cScratch;  // kept over a thread's blocks
    cLists.forBlocks(iVertices, [=, &cScratch](std::size_t iFirst, std::size_t iEnd, const unsigned int* pFace,
                                               const unsigned int* pFaceEnd) {
        const unsigned int iLow = static_cast<unsigned int>(iFirst), n = static_cast<unsigned int>(iEnd - iFirst);
        Scratch& r = cScratch.local();
        std::vector<unsigned int>& aStart = r.aStart;
        std::vector<unsigned int>& aSides = r.aSides;
        std::vector<std::uint64_t>& aKeys = r.aKeys;
        // The block's sides per smaller vertex, in side order: counted, then placed from the
        // end of each vertex's run down while the faces are visited backwards.
        auto eachSide = [=](const unsigned int* p, const auto& visit) {
            const unsigned int iSide0 = *p * S;
            const unsigned int* c = pIndices + iSide0;
            for (unsigned int k = S; k-- > 0;) {
                const unsigned int a = c[k], b = c[k + 1 == S ? 0 : k + 1], v = std::min(a, b) - iLow;
                if (v >= n) continue;
                if (a == b)
                    pAdjacency[iSide0 + k] = -1;  // a collapsed side borders nothing
                else
                    visit(v, iSide0 + k);
            }
        };
        aStart.assign(n + 1, 0);
        for (const unsigned int* p = pFace; p < pFaceEnd; ++p)
            eachSide(p, [&aStart](unsigned int v, unsigned int) { ++aStart[v]; });
        for (unsigned int v = 1; v <= n; ++v) aStart[v] += aStart[v - 1];
        aSides.resize(aStart[n]);
        for (const unsigned int* p = pFaceEnd; p-- > pFace;)
            eachSide(p, [&aStart, &aSides](unsigned int v, unsigned int iSide) { aSides[--aStart[v]] = iSide; });

        for (unsigned int v = 0; v < n; ++v) {
            // Each side as (other end << 32 | side), sorted: one run per edge, in side order.
            const unsigned int iVertex = iLow + v;
            aKeys.clear();
            for (unsigned int i = aStart[v]; i < aStart[v + 1]; ++i) {
                const unsigned int iSide = aSides[i], iNext = iSide % S + 1 == S ? iSide + 1 - S : iSide + 1;
                const unsigned int iOther = pIndices[iSide] ^ pIndices[iNext] ^ iVertex;
                aKeys.push_back(static_cast<std::uint64_t>(iOther) << 32 | iSide);
            }
            std::uint64_t *pKeys = aKeys.data(), *pEnd = pKeys + aKeys.size();
            sortList(pKeys, pEnd);
            for (std::uint64_t* r = pKeys; r < pEnd;) {
                std::uint64_t* q = r + 1;
                while (q < pEnd && *q >> 32 == *r >> 32) ++q;
                pairSides<S>(r, q, iVertex, pIndices, pAdjacency);
                r = q;
            }
        }
    });
}

// Twice the area vector of face c: for a quad the sum of its two triangles.
template <unsigned int S>
inline Vector faceNormal(const unsigned int* c, const Vector* p) {
    if constexpr (S == 4)
        return cross(p[c[2]] - p[c[0]], p[c[3]] - p[c[1]]);
    else
        return cross(p[c[1]] - p[c[0]], p[c[2]] - p[c[0]]);
}

// Packed unit normals of iVertices vertices. Each block adds its faces' normals to its own
// vertices in face order, the order a plain loop over all faces adds them in.
template <unsigned int S>
void vertexNormals(const unsigned int* pIndices, unsigned int iFaces, const Vector* pPositions,
                   std::size_t iVertices, PackedNormal* pNormals) {
    const FacesByBlock<S> cLists(pIndices, iFaces, iVertices);
    tbb::enumerable_thread_specific<std::vector<Vector>> cSums;  // kept over a thread's blocks
    cLists.forBlocks(iVertices, [=, &cSums](std::size_t iFirst, std::size_t iEnd, const unsigned int* pFace,
                                            const unsigned int* pFaceEnd) {
        const unsigned int iLow = static_cast<unsigned int>(iFirst), n = static_cast<unsigned int>(iEnd - iFirst);
        std::vector<Vector>& aSum = cSums.local();
        aSum.assign(n, Vector());
        for (const unsigned int* p = pFace; p < pFaceEnd; ++p) {
            const unsigned int* c = pIndices + static_cast<std::size_t>(*p) * S;
            const Vector vN = faceNormal<S>(c, pPositions);
            for (unsigned int k = 0; k < S; ++k)
                if (c[k] - iLow < n) aSum[c[k] - iLow] += vN;
        }
        for (unsigned int v = 0; v < n; ++v) {
            const Vector& a = aSum[v];
            float l2 = a.x * a.x + a.y * a.y + a.z * a.z;
            Vector u;
            if (l2 > 0.0f && l2 <= 3.0e38f) {
                float k = 1.0f / std::sqrt(l2);
                u = Vector(a.x * k, a.y * k, a.z * k);
            } else {
                u = a.Normalized();  // zero, tiny or huge sums
            }
            pNormals[iLow + v] = PackedNormal{pack(u.x), pack(u.y), pack(u.z)};
        }
    });
}

}  // namespace

Mesh::Mesh(Topology::FaceType eType)
    : m_eType(eType == Topology::typeTriangular ? Topology::typeTriangular : Topology::typeQuadric),
      m_iFaceCount(0),
      m_iSelectedFaceCount(0) {}

Mesh::~Mesh() {}

const ClassDesc* Mesh::RuntimeClass() const { return StaticClass(); }

ClassDesc* Mesh::StaticClass() {
    static ClassDesc c(Node::StaticClass(), Node::StaticClass(), "Mesh", "Mesh", nullptr, 0, 0);
    return &c;
}

const ClassDesc* SubdivisionLevel::RuntimeClass() const { return StaticClass(); }

ClassDesc* SubdivisionLevel::StaticClass() {
    static ClassDesc c(Mesh::StaticClass(), Mesh::StaticClass(), "SubdivisionLevel", "SubdivisionLevel", nullptr, 0,
                       0);
    return &c;
}


void* Mesh::AllocateBlock(std::size_t iCount, std::size_t iSize) {
    if (iCount > std::numeric_limits<std::size_t>::max() / iSize) throw std::bad_alloc();
    const std::size_t iBytes = iCount * iSize;
    if (iBytes < kMapFrom) return ::operator new(iBytes);
    // Large blocks are mapped on their own, so that a freed mesh goes back to the system
    // at once. No huge-page hint: faulting huge pages in can stall on compaction for
    // tens of milliseconds, more than the updates gain from them.
    void* pMap = mmap(nullptr, iBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMap == MAP_FAILED) throw std::bad_alloc();
    return pMap;
}

void Mesh::FreeBlock(void* p, std::size_t iBytes) {
    if (!p) return;
    if (iBytes < kMapFrom)
        ::operator delete(p);
    else
        munmap(p, iBytes);
}

namespace {

// Room for n elements, growing the way std::vector does (exactly n from empty), so that
// the resizes after it cannot fail.
template <class A>
void reserveFor(A& a, std::size_t n) {
    if (n > a.capacity()) a.reserve(std::max(n, 2 * a.size()));
}

}  // namespace

void Mesh::SetVertexCount(unsigned int n) {
    reserveFor(m_aPositions, n);
    reserveFor(m_aVertexSelected, n);
    reserveFor(m_aNormals, n);
    const std::size_t iOld = m_aPositions.size();
    m_aPositions.resize(n);
    m_aVertexSelected.resize(n);
    m_aNormals.resize(n);
    if (n > iOld) {
        fill(m_aPositions.data() + iOld, n - iOld, Vector());
        fill(m_aVertexSelected.data() + iOld, n - iOld, std::uint8_t(0));
        fill(m_aNormals.data() + iOld, n - iOld, PackedNormal{0, 0, 0});
    }
    fill(m_aAdjacency.data(), m_aAdjacency.size(), -1);
}

Vector Mesh::VertexNormal(unsigned int i) const {
    static constexpr float k = 1.0f / 32767.0f;
    const PackedNormal& p = m_aNormals[i];
    return Vector(p.x * k, p.y * k, p.z * k);
}

void Mesh::SetFaceCount(unsigned int n) {
    const std::size_t iSides = static_cast<std::size_t>(n) * SidesPerFace();
    reserveFor(m_aIndices, iSides);
    reserveFor(m_aFaceSelected, n);
    reserveFor(m_aAdjacency, iSides);
    for (unsigned int f = n; f < m_iFaceCount; ++f)
        if (m_aFaceSelected[f]) --m_iSelectedFaceCount;
    m_iFaceCount = n;
    const std::size_t iOldSides = m_aIndices.size(), iOldFaces = m_aFaceSelected.size();
    m_aIndices.resize(iSides);
    m_aFaceSelected.resize(n);
    m_aAdjacency.resize(iSides);
    if (iSides > iOldSides) fill(m_aIndices.data() + iOldSides, iSides - iOldSides, 0u);
    if (n > iOldFaces) fill(m_aFaceSelected.data() + iOldFaces, n - iOldFaces, std::uint8_t(0));
    fill(m_aAdjacency.data(), iSides, -1);
}

void Mesh::SetFaceSelected(unsigned int f, bool b) {
    std::uint8_t v = b ? 1 : 0;
    if (m_aFaceSelected[f] == v) return;
    m_aFaceSelected[f] = v;
    if (b)
        ++m_iSelectedFaceCount;
    else
        --m_iSelectedFaceCount;
}

AxisAlignedBoundingBox Mesh::BoundingBox() const {
    AxisAlignedBoundingBox b;
    for (const Vector& p : m_aPositions) b.Extend(p);
    return b;
}

// A side's neighbour is the first other face (in face order) with a side running the same
// edge the other way, or else the first running it the same way (meshes wound
// inconsistently). Indices at or past the vertex count are vertices like the others here.
void Mesh::RecalculateAdjacency() {
    const unsigned int s = SidesPerFace();
    const std::size_t iSides = static_cast<std::size_t>(m_iFaceCount) * s;
    m_aAdjacency.resize(iSides);  // every side is set below
    if (!iSides) return;

    try {
        // Indices past the vertices are numbered on from the vertex count, in their order.
        const unsigned int* pIndices = m_aIndices.data();
        const unsigned int iCount = VertexCount();
        std::size_t iVertices = iCount;
        Array<unsigned int> aRenumbered;
        if (maxOf(pIndices, iSides) >= iCount) {
            std::vector<unsigned int> aOutside;
            for (std::size_t e = 0; e < iSides; ++e)
                if (pIndices[e] >= iCount) aOutside.push_back(pIndices[e]);
            std::sort(aOutside.begin(), aOutside.end());
            aOutside.erase(std::unique(aOutside.begin(), aOutside.end()), aOutside.end());
            aRenumbered.resize(iSides);
            for (std::size_t e = 0; e < iSides; ++e) {
                const unsigned int v = pIndices[e];
                aRenumbered[e] = v < iCount ? v
                                            : iCount + static_cast<unsigned int>(
                                                           std::lower_bound(aOutside.begin(), aOutside.end(), v) -
                                                           aOutside.begin());
            }
            pIndices = aRenumbered.data();
            iVertices += aOutside.size();
        }
        if (s == 4)
            findNeighbours<4>(pIndices, m_iFaceCount, iVertices, m_aAdjacency.data());
        else
            findNeighbours<3>(pIndices, m_iFaceCount, iVertices, m_aAdjacency.data());
    } catch (...) {
        fill(m_aAdjacency.data(), iSides, -1);  // out of memory: open rather than half matched
        throw;
    }
}

void Mesh::RecalculateNormals() {
    const unsigned int n = VertexCount();
    if (!n) return;
    const unsigned int* pIndices = m_aIndices.data();
    if (SidesPerFace() == 4)
        vertexNormals<4>(pIndices, m_iFaceCount, m_aPositions.data(), n, m_aNormals.data());
    else
        vertexNormals<3>(pIndices, m_iFaceCount, m_aPositions.data(), n, m_aNormals.data());
}

}  // namespace mudbox
