#include "mudbox/mesh.h"

#include <algorithm>
#include <cmath>

namespace mudbox {

namespace {

inline Vector cross(const Vector& a, const Vector& b) {
    return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline std::int16_t pack(float c) {
    long v = std::lround(static_cast<double>(c) * 32767.0);
    if (v > 32767) v = 32767;
    if (v < -32767) v = -32767;
    return static_cast<std::int16_t>(v);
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

void Mesh::SetVertexCount(unsigned int n) {
    m_aPositions.resize(n);
    m_aVertexSelected.resize(n, 0);
    m_aNormals.resize(n, PackedNormal{0, 0, 0});
    std::fill(m_aAdjacency.begin(), m_aAdjacency.end(), -1);
}

Vector Mesh::VertexNormal(unsigned int i) const {
    static constexpr float k = 1.0f / 32767.0f;
    const PackedNormal& p = m_aNormals[i];
    return Vector(p.x * k, p.y * k, p.z * k);
}

void Mesh::SetFaceCount(unsigned int n) {
    const unsigned int s = SidesPerFace();
    for (unsigned int f = n; f < m_iFaceCount; ++f)
        if (m_aFaceSelected[f]) --m_iSelectedFaceCount;
    m_iFaceCount = n;
    m_aIndices.resize(static_cast<std::size_t>(n) * s, 0u);
    m_aFaceSelected.resize(n, 0);
    m_aAdjacency.assign(static_cast<std::size_t>(n) * s, -1);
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

// Sides are bucketed by their smaller vertex (a counting sort), then each bucket is
// ordered by the larger vertex, so the sides of one edge end up next to each other.
void Mesh::RecalculateAdjacency() {
    const unsigned int s = SidesPerFace();
    const std::size_t iSides = static_cast<std::size_t>(m_iFaceCount) * s;
    m_aAdjacency.assign(iSides, -1);
    if (!iSides) return;

    unsigned int iVertices = VertexCount();
    for (unsigned int v : m_aIndices)
        if (v >= iVertices) iVertices = v + 1;

    std::vector<unsigned int> aHi(iSides);
    std::vector<unsigned int> aStart(static_cast<std::size_t>(iVertices) + 1, 0);
    const unsigned int kNone = ~0u;
    std::vector<unsigned int> aLo(iSides);
    for (std::size_t e = 0; e < iSides; ++e) {
        std::size_t f = e / s, k = e % s;
        unsigned int a = m_aIndices[e], b = m_aIndices[f * s + (k + 1) % s];
        if (a == b) {
            aLo[e] = kNone;  // a collapsed side borders nothing
            continue;
        }
        aLo[e] = a < b ? a : b;
        aHi[e] = a < b ? b : a;
        ++aStart[aLo[e] + 1];
    }
    for (unsigned int v = 0; v < iVertices; ++v) aStart[v + 1] += aStart[v];
    std::vector<unsigned int> aFill(aStart.begin(), aStart.end() - 1);
    std::vector<unsigned int> aOrder(aStart[iVertices]);
    for (std::size_t e = 0; e < iSides; ++e)
        if (aLo[e] != kNone) aOrder[aFill[aLo[e]]++] = static_cast<unsigned int>(e);

    auto forward = [&](unsigned int e) { return m_aIndices[e] == aLo[e]; };
    for (unsigned int v = 0; v < iVertices; ++v) {
        unsigned int* pBegin = aOrder.data() + aStart[v];
        unsigned int* pEnd = aOrder.data() + aStart[v + 1];
        if (pEnd - pBegin < 2) continue;
        std::sort(pBegin, pEnd, [&](unsigned int x, unsigned int y) { return aHi[x] < aHi[y] || (aHi[x] == aHi[y] && x < y); });
        for (unsigned int* g = pBegin; g < pEnd;) {
            unsigned int* h = g + 1;
            while (h < pEnd && aHi[*h] == aHi[*g]) ++h;
            if (h - g == 2) {
                unsigned int x = g[0], y = g[1];
                if (x / s != y / s) {
                    m_aAdjacency[x] = static_cast<int>(y / s);
                    m_aAdjacency[y] = static_cast<int>(x / s);
                }
            } else if (h - g > 2) {
                // More than two sides on one edge: prefer a side running the other way.
                for (unsigned int* p = g; p < h; ++p) {
                    int iAny = -1, iOpposite = -1;
                    for (unsigned int* q = g; q < h; ++q) {
                        if (*q / s == *p / s) continue;
                        if (iAny < 0) iAny = static_cast<int>(*q / s);
                        if (forward(*q) != forward(*p)) {
                            iOpposite = static_cast<int>(*q / s);
                            break;
                        }
                    }
                    m_aAdjacency[*p] = iOpposite >= 0 ? iOpposite : iAny;
                }
            }
            g = h;
        }
    }
}

void Mesh::RecalculateNormals() {
    const unsigned int s = SidesPerFace();
    const unsigned int n = VertexCount();
    std::vector<Vector> aSum(n);
    for (unsigned int f = 0; f < m_iFaceCount; ++f) {
        const unsigned int* c = &m_aIndices[static_cast<std::size_t>(f) * s];
        bool bValid = true;
        for (unsigned int k = 0; k < s; ++k)
            if (c[k] >= n) bValid = false;
        if (!bValid) continue;
        Vector vN;
        if (s == 4)  // twice the area vector of the quad (sum of its two triangles)
            vN = cross(m_aPositions[c[2]] - m_aPositions[c[0]], m_aPositions[c[3]] - m_aPositions[c[1]]);
        else
            vN = cross(m_aPositions[c[1]] - m_aPositions[c[0]], m_aPositions[c[2]] - m_aPositions[c[0]]);
        for (unsigned int k = 0; k < s; ++k) aSum[c[k]] += vN;
    }
    for (unsigned int v = 0; v < n; ++v) {
        Vector u = aSum[v].Normalized();
        m_aNormals[v] = PackedNormal{pack(u.x), pack(u.y), pack(u.z)};
    }
}

}  // namespace mudbox
