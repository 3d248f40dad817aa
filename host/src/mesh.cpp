#include "mudbox/mesh.h"

#include <sys/mman.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/parallel_scan.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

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

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kMapFrom = std::size_t(1) << 20;  // smaller blocks come from the heap

// Work per task: elements in fills and sums, faces or vertices in the updates. Meshes
// below one task's worth run on the calling thread alone.
constexpr std::size_t kGrain = std::size_t(1) << 15;
constexpr std::size_t kFaceGrain = std::size_t(1) << 12;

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

// Replaces p[0..n) by its running sums (p[i] = old p[0] + ... + old p[i]); returns the total.
unsigned int runningSums(unsigned int* p, std::size_t n) {
    auto sums = [p](std::size_t b, std::size_t e, unsigned int iSum, bool bFinal) {
        for (std::size_t i = b; i < e; ++i) {
            iSum += p[i];
            if (bFinal) p[i] = iSum;
        }
        return iSum;
    };
    if (n <= kGrain) return sums(0, n, 0u, true);
    return tbb::parallel_scan(
        tbb::blocked_range<std::size_t>(0, n, kGrain), 0u,
        [&sums](const tbb::blocked_range<std::size_t>& r, unsigned int iSum, bool bFinal) {
            return sums(r.begin(), r.end(), iSum, bFinal);
        },
        std::plus<unsigned int>());
}

// Groups the values faces give by key. give(f, add) calls add(key, value) for every value
// of face f, keys below iKeys. Afterwards the values of key k are
// aValues[aStart[k] .. aStart[k + 1]), in no particular order.
template <class Starts, class Values, class Give>
void groupByKey(unsigned int iFaces, std::size_t iKeys, const Give& give, Starts& aStart, Values& aValues) {
    using Value = typename Values::value_type;
    aStart.resize(iKeys + 1);
    unsigned int* pStart = aStart.data();
    fill(pStart, iKeys + 1, 0u);
    forRanges(0, iFaces, kFaceGrain, [&give, pStart](std::size_t b, std::size_t e) {
        auto count = [pStart](std::size_t k, const Value&) { __atomic_fetch_add(pStart + k, 1u, __ATOMIC_RELAXED); };
        for (std::size_t f = b; f < e; ++f) give(static_cast<unsigned int>(f), count);
    });
    // Slots are taken from the end of each key's run down while faces are visited
    // backwards: a run filled by one thread comes out in face order.
    pStart[iKeys] = runningSums(pStart, iKeys);
    aValues.resize(pStart[iKeys]);
    Value* pValues = aValues.data();
    forRanges(0, iFaces, kFaceGrain, [&give, pStart, pValues](std::size_t b, std::size_t e) {
        auto put = [pStart, pValues](std::size_t k, const Value& v) {
            pValues[__atomic_sub_fetch(pStart + k, 1u, __ATOMIC_RELAXED)] = v;
        };
        for (std::size_t f = e; f-- > b;) give(static_cast<unsigned int>(f), put);
    });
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

// Neighbours of every side of iFaces faces of S sides, with all indices below iVertices.
// Each side is listed once, under the smaller vertex of its edge, so every list holds the
// whole of the edges it covers and the lists are matched independently.
template <unsigned int S, class Starts, class Sides>
void findNeighbours(const unsigned int* pIndices, unsigned int iFaces, std::size_t iVertices, int* pAdjacency,
                    Starts& aStart, Sides& aSides) {
    groupByKey(
        iFaces, iVertices,
        [pIndices, pAdjacency](unsigned int f, const auto& add) {
            const std::size_t iFirst = static_cast<std::size_t>(f) * S;
            const unsigned int* c = pIndices + iFirst;
            for (unsigned int k = 0; k < S; ++k) {
                const unsigned int a = c[k], b = c[k + 1 == S ? 0 : k + 1];
                const std::uint64_t iSide = iFirst + k;
                if (a == b)
                    pAdjacency[iSide] = -1;  // a collapsed side borders nothing
                else if (a < b)
                    add(a, static_cast<std::uint64_t>(b) << 32 | iSide);
                else
                    add(b, static_cast<std::uint64_t>(a) << 32 | iSide);
            }
        },
        aStart, aSides);
    const unsigned int* pStart = aStart.data();
    std::uint64_t* pSides = aSides.data();
    forRanges(0, iVertices, kFaceGrain, [=](std::size_t vb, std::size_t ve) {
        for (std::size_t v = vb; v < ve; ++v) {
            std::uint64_t *b = pSides + pStart[v], *e = pSides + pStart[v + 1];
            sortList(b, e);
            while (b < e) {
                const std::uint64_t iEnd = *b >> 32;
                std::uint64_t* r = b + 1;
                while (r < e && *r >> 32 == iEnd) ++r;
                pairSides<S>(b, r, static_cast<unsigned int>(v), pIndices, pAdjacency);
                b = r;
            }
        }
    });
}

// Face normals (twice the area vectors) of faces whose corners are all below iVertices.
template <unsigned int S>
void faceNormals(const unsigned int* pIndices, unsigned int iFaces, const Vector* p, unsigned int iVertices,
                 Vector* pNormals) {
    forRanges(0, iFaces, kFaceGrain, [=](std::size_t b, std::size_t e) {
        for (std::size_t f = b; f < e; ++f) {
            const unsigned int* c = pIndices + f * S;
            if constexpr (S == 4) {
                if (c[0] >= iVertices || c[1] >= iVertices || c[2] >= iVertices || c[3] >= iVertices) continue;
                // The sum of the quad's two triangles.
                pNormals[f] = cross(p[c[2]] - p[c[0]], p[c[3]] - p[c[1]]);
            } else {
                if (c[0] >= iVertices || c[1] >= iVertices || c[2] >= iVertices) continue;
                pNormals[f] = cross(p[c[1]] - p[c[0]], p[c[2]] - p[c[0]]);
            }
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
    if (iCount > (std::numeric_limits<std::size_t>::max() - kHugePage) / iSize) throw std::bad_alloc();
    const std::size_t iBytes = iCount * iSize;
    if (iBytes < kMapFrom) return ::operator new(iBytes);
    // Mapped one huge page longer, so that the block can start on a huge page boundary.
    const std::size_t iMapped = (iBytes + kHugePage - 1) / kHugePage * kHugePage;
    void* pMap = mmap(nullptr, iMapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMap == MAP_FAILED) throw std::bad_alloc();
    char* pRaw = static_cast<char*>(pMap);
    const std::size_t iHead = (kHugePage - reinterpret_cast<std::uintptr_t>(pRaw) % kHugePage) % kHugePage;
    if (iHead) munmap(pRaw, iHead);
    if (iHead != kHugePage) munmap(pRaw + iHead + iMapped, kHugePage - iHead);
    madvise(pRaw + iHead, iMapped, MADV_HUGEPAGE);  // only a hint: small pages work too
    return pRaw + iHead;
}

void Mesh::FreeBlock(void* p, std::size_t iBytes) {
    if (!p) return;
    if (iBytes < kMapFrom)
        ::operator delete(p);
    else
        munmap(p, (iBytes + kHugePage - 1) / kHugePage * kHugePage);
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

    // Indices past the vertices are numbered on from the vertex count, in their order.
    const unsigned int* pIndices = m_aIndices.data();
    std::size_t iVertices = VertexCount();
    Array<unsigned int> aRenumbered;
    if (maxOf(pIndices, iSides) >= iVertices) {
        const unsigned int iCount = VertexCount();
        std::vector<unsigned int> aOutside;
        for (std::size_t e = 0; e < iSides; ++e)
            if (pIndices[e] >= iCount) aOutside.push_back(pIndices[e]);
        std::sort(aOutside.begin(), aOutside.end());
        aOutside.erase(std::unique(aOutside.begin(), aOutside.end()), aOutside.end());
        aRenumbered.resize(iSides);
        for (std::size_t e = 0; e < iSides; ++e) {
            const unsigned int v = pIndices[e];
            aRenumbered[e] =
                v < iCount ? v
                           : iCount + static_cast<unsigned int>(std::lower_bound(aOutside.begin(), aOutside.end(), v) -
                                                                aOutside.begin());
        }
        pIndices = aRenumbered.data();
        iVertices += aOutside.size();
    }

    Array<unsigned int> aStart;
    Array<std::uint64_t> aSides;
    if (s == 4)
        findNeighbours<4>(pIndices, m_iFaceCount, iVertices, m_aAdjacency.data(), aStart, aSides);
    else
        findNeighbours<3>(pIndices, m_iFaceCount, iVertices, m_aAdjacency.data(), aStart, aSides);
}

// Each vertex sums the normals of its faces in face order (a face once per corner on the
// vertex), the order the plain loop over the faces adds them in: the same bits come out.
void Mesh::RecalculateNormals() {
    const unsigned int s = SidesPerFace();
    const unsigned int n = VertexCount();
    if (!n) return;
    const unsigned int* pIndices = m_aIndices.data();
    Array<Vector> aFaceNormal(m_iFaceCount);
    if (s == 4)
        faceNormals<4>(pIndices, m_iFaceCount, m_aPositions.data(), n, aFaceNormal.data());
    else
        faceNormals<3>(pIndices, m_iFaceCount, m_aPositions.data(), n, aFaceNormal.data());

    Array<unsigned int> aStart, aFaces;
    groupByKey(
        m_iFaceCount, n,
        [pIndices, s, n](unsigned int f, const auto& add) {
            const unsigned int* c = pIndices + static_cast<std::size_t>(f) * s;
            for (unsigned int k = 0; k < s; ++k)
                if (c[k] >= n) return;
            for (unsigned int k = 0; k < s; ++k) add(c[k], f);
        },
        aStart, aFaces);

    const unsigned int* pStart = aStart.data();
    unsigned int* pFaces = aFaces.data();
    const Vector* pFaceNormal = aFaceNormal.data();
    PackedNormal* pNormals = m_aNormals.data();
    forRanges(0, n, kFaceGrain, [=](std::size_t vb, std::size_t ve) {
        for (std::size_t v = vb; v < ve; ++v) {
            unsigned int *b = pFaces + pStart[v], *e = pFaces + pStart[v + 1];
            sortList(b, e);
            Vector a;
            for (; b < e; ++b) a += pFaceNormal[*b];
            float l2 = a.x * a.x + a.y * a.y + a.z * a.z;
            Vector u;
            if (l2 > 0.0f && l2 <= 3.0e38f) {
                float k = 1.0f / std::sqrt(l2);
                u = Vector(a.x * k, a.y * k, a.z * k);
            } else {
                u = a.Normalized();  // zero, tiny or huge sums
            }
            pNormals[v] = PackedNormal{pack(u.x), pack(u.y), pack(u.z)};
        }
    });
}

}  // namespace mudbox
