#include "mudbox/mesh.h"

#include <algorithm>
#include <cmath>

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

// Sides are listed per start vertex (a compressed table: end vertex and side), so the
// sides on the edge a-b are found among those leaving b (running it the other way, the
// preferred neighbour) or leaving a (the same way, on meshes wound inconsistently).
void Mesh::RecalculateAdjacency() {
    const unsigned int s = SidesPerFace();
    const std::size_t iSides = static_cast<std::size_t>(m_iFaceCount) * s;
    m_aAdjacency.assign(iSides, -1);
    if (!iSides) return;

    unsigned int iVertices = VertexCount();
    for (unsigned int v : m_aIndices)
        if (v >= iVertices) iVertices = v + 1;

    struct Out {
        unsigned int iEnd, iFace;
    };
    std::vector<unsigned int> aStart(static_cast<std::size_t>(iVertices) + 1, 0);
    for (std::size_t e = 0; e < iSides; ++e) ++aStart[m_aIndices[e] + 1];
    for (unsigned int v = 0; v < iVertices; ++v) aStart[v + 1] += aStart[v];
    std::vector<Out> aOut(iSides);
    {
        std::vector<unsigned int> aFill(aStart.begin(), aStart.end() - 1);
        for (unsigned int f = 0; f < m_iFaceCount; ++f) {
            const unsigned int* c = &m_aIndices[static_cast<std::size_t>(f) * s];
            for (unsigned int k = 0; k < s; ++k) aOut[aFill[c[k]]++] = Out{c[k + 1 == s ? 0 : k + 1], f};
        }
    }

    for (unsigned int f = 0; f < m_iFaceCount; ++f) {
        const unsigned int* c = &m_aIndices[static_cast<std::size_t>(f) * s];
        int* pAdjacency = &m_aAdjacency[static_cast<std::size_t>(f) * s];
        for (unsigned int k = 0; k < s; ++k) {
            const unsigned int a = c[k], b = c[k + 1 == s ? 0 : k + 1];
            if (a == b) continue;  // a collapsed side borders nothing
            int iFound = -1;
            for (unsigned int i = aStart[b], iEnd = aStart[b + 1]; i < iEnd; ++i)
                if (aOut[i].iEnd == a && aOut[i].iFace != f) {
                    iFound = static_cast<int>(aOut[i].iFace);
                    break;
                }
            if (iFound < 0)
                for (unsigned int i = aStart[a], iEnd = aStart[a + 1]; i < iEnd; ++i)
                    if (aOut[i].iEnd == b && aOut[i].iFace != f) {
                        iFound = static_cast<int>(aOut[i].iFace);
                        break;
                    }
            pAdjacency[k] = iFound;
        }
    }
}

void Mesh::RecalculateNormals() {
    const unsigned int s = SidesPerFace();
    const unsigned int n = VertexCount();
    std::vector<Vector> aSum(n);
    const Vector* p = m_aPositions.data();
    for (unsigned int f = 0; f < m_iFaceCount; ++f) {
        const unsigned int* c = &m_aIndices[static_cast<std::size_t>(f) * s];
        if (s == 4) {
            if (c[0] >= n || c[1] >= n || c[2] >= n || c[3] >= n) continue;
            // Twice the area vector of the quad: the sum of its two triangles.
            Vector vN = cross(p[c[2]] - p[c[0]], p[c[3]] - p[c[1]]);
            aSum[c[0]] += vN;
            aSum[c[1]] += vN;
            aSum[c[2]] += vN;
            aSum[c[3]] += vN;
        } else {
            if (c[0] >= n || c[1] >= n || c[2] >= n) continue;
            Vector vN = cross(p[c[1]] - p[c[0]], p[c[2]] - p[c[0]]);
            aSum[c[0]] += vN;
            aSum[c[1]] += vN;
            aSum[c[2]] += vN;
        }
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
        m_aNormals[v] = PackedNormal{pack(u.x), pack(u.y), pack(u.z)};
    }
}

}  // namespace mudbox
