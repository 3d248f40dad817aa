// Meshes: vertices with selection flags, triangle or quad faces with selection flags,
// and the two post-build updates (face neighbours and packed unit vertex normals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "mudbox/math.h"
#include "mudbox/node.h"

namespace mudbox {

struct Topology {
    enum FaceType { typeTriangular = 0, typeQuadric = 1 };
};

// A vertex normal as the host keeps it: each unit component times 32767, rounded.
struct PackedNormal {
    std::int16_t x, y, z;
};

// Faces of a triangle mesh have 3 corners and sides, of a quad mesh 4. Side k of a
// face runs from corner k to corner (k + 1) mod sides. Build order: create (through
// Scene::CreateMesh), SetVertexCount, SetFaceCount, write positions and indices, then
// RecalculateAdjacency and RecalculateNormals; neighbours and normals hold after that.
class Mesh : public Node {
public:
    explicit Mesh(Topology::FaceType eType = Topology::typeQuadric);
    ~Mesh() override;
    const ClassDesc* RuntimeClass() const override;
    static ClassDesc* StaticClass();

    Topology::FaceType Type() const { return m_eType; }
    unsigned int SidesPerFace() const { return m_eType == Topology::typeQuadric ? 4u : 3u; }

    unsigned int VertexCount() const { return static_cast<unsigned int>(m_aPositions.size()); }
    // New vertices are at the origin, unselected, with a zero normal.
    void SetVertexCount(unsigned int n);
    Vector VertexPosition(unsigned int i) const { return m_aPositions[i]; }
    void SetVertexPosition(unsigned int i, const Vector& v) { m_aPositions[i] = v; }
    bool IsVertexSelected(unsigned int i) const { return m_aVertexSelected[i] != 0; }
    void SetVertexSelected(unsigned int i, bool b) { m_aVertexSelected[i] = b ? 1 : 0; }
    // Unit normal decoded from the packed components (component / 32767).
    Vector VertexNormal(unsigned int i) const;
    PackedNormal VertexPackedNormal(unsigned int i) const { return m_aNormals[i]; }

    unsigned int FaceCount() const { return m_iFaceCount; }
    // New faces use vertex 0 at every corner, unselected.
    void SetFaceCount(unsigned int n);
    unsigned int FaceVertexIndex(unsigned int iFace, unsigned int iCorner) const {
        return m_aIndices[iFace * SidesPerFace() + iCorner];
    }
    void SetFaceVertexIndex(unsigned int iFace, unsigned int iCorner, unsigned int iVertex) {
        m_aIndices[iFace * SidesPerFace() + iCorner] = iVertex;
    }
    bool IsFaceSelected(unsigned int f) const { return m_aFaceSelected[f] != 0; }
    void SetFaceSelected(unsigned int f, bool b);
    unsigned int SelectedFaceCount() const { return m_iSelectedFaceCount; }

    // The face across side iSide of iFace, or -1 on an open side. Valid after
    // RecalculateAdjacency. The quad form is for quad meshes, the triangle form for
    // triangle meshes.
    int QuadAdjacency(unsigned int iFace, unsigned int iSide) const { return m_aAdjacency[iFace * 4 + iSide]; }
    int TriangleAdjacency(unsigned int iFace, unsigned int iSide) const { return m_aAdjacency[iFace * 3 + iSide]; }

    // Box of the vertex positions in local space (empty box without vertices).
    AxisAlignedBoundingBox BoundingBox() const;

    // Post-build updates. Both run in linear time.
    // Pairs each face side with the face that runs the same edge (either direction).
    void RecalculateAdjacency();
    // Area-weighted face normals summed per vertex, normalised, packed.
    void RecalculateNormals();

private:
    // Storage of the per-vertex and per-face arrays. Large blocks are mapped on their own
    // and go back to the system when freed. Elements an array grows by are left unset;
    // the mesh fills them itself (in parallel), so the first touches of fresh memory are
    // shared out over the threads.
    template <class T>
    struct Allocator {
        static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                      "plain data only");
        using value_type = T;
        Allocator() = default;
        template <class U>
        Allocator(const Allocator<U>&) {}
        T* allocate(std::size_t n) { return static_cast<T*>(AllocateBlock(n, sizeof(T))); }
        void deallocate(T* p, std::size_t n) { FreeBlock(p, n * sizeof(T)); }
        template <class U>
        void construct(U*) {}
        template <class U, class... A>
        void construct(U* p, A&&... a) {
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
        }
        bool operator==(const Allocator&) const { return true; }
        bool operator!=(const Allocator&) const { return false; }
    };
    template <class T>
    using Array = std::vector<T, Allocator<T>>;
    static void* AllocateBlock(std::size_t iCount, std::size_t iSize);
    static void FreeBlock(void* p, std::size_t iBytes);

    Topology::FaceType m_eType;
    Array<Vector> m_aPositions;
    Array<std::uint8_t> m_aVertexSelected;
    Array<PackedNormal> m_aNormals;
    unsigned int m_iFaceCount;
    Array<unsigned int> m_aIndices;
    Array<std::uint8_t> m_aFaceSelected;
    unsigned int m_iSelectedFaceCount;
    Array<int> m_aAdjacency;
};

// A mesh used as a level of a geometry.
class SubdivisionLevel : public Mesh {
public:
    explicit SubdivisionLevel(Topology::FaceType eType = Topology::typeQuadric) : Mesh(eType) {}
    const ClassDesc* RuntimeClass() const override;
    static ClassDesc* StaticClass();
};

}  // namespace mudbox
