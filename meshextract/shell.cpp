/*
 * Builds a closed shell around a surface: thickenShell writes each vertex moved along its packed
 * normal by fThickness as vertex i, then its original position as vertex i + V, so that every
 * vertex has two copies V apart. The faces then follow twice, first as given over the moved copies
 * and then reversed over the originals. Walls come last, along every border side joining the two
 * layers: for quads a side is border when its neighbour entry is negative, for triangles when no
 * edge of cSource.edges runs it the other way, looked up in a DirectedEdgeSet.
 */
#include "meshextract/shell.h"

namespace {

// The start goes in the high 32 bits and the end in the low; casting through uint32 keeps a
// negative end from sign-extending over the start, e.g. edgeKey(2, 5) = 0x0000000200000005.
std::uint64_t edgeKey(std::int32_t iStart, std::int32_t iEnd) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(iStart)) << 32) | static_cast<std::uint32_t>(iEnd);
}

// A set of directed edges: open addressing with linear probing in one flat host list,
// at most half full, so a look-up touches one or two neighbouring slots.
class DirectedEdgeSet {
public:
    // Slots double from 16 until they reach 2 * iEdges, and m_iShift falls by one each time, so
    // slot() keeps log2(slots) top bits: 20 edges give 64 slots and shift 58.
    explicit DirectedEdgeSet(std::size_t iEdges) : m_aSlots("extract edge set") {
        std::size_t iSlots = 16;
        m_iShift = 60;
        while (iSlots < 2 * iEdges) {
            iSlots *= 2;
            --m_iShift;
        }
        m_aSlots.SetItemCount(iSlots);
        for (std::uint64_t& k : m_aSlots) k = kEmpty;
    }

    // Probing stops at an empty slot or at the key itself, so a repeated key is stored once.
    void insert(std::uint64_t iKey) {
        std::size_t i = slot(iKey);
        while (m_aSlots[i] != kEmpty && m_aSlots[i] != iKey) i = next(i);
        m_aSlots[i] = iKey;
    }
    // Asks the cache for the key's slot ahead of a look-up: the slots are spread
    // over the whole table, and waiting on each would dominate on large meshes.
    void prefetch(std::uint64_t iKey) const { __builtin_prefetch(&m_aSlots[slot(iKey)]); }
    // A look-up may stop at the first empty slot because keys are never removed.
    bool contains(std::uint64_t iKey) const {
        for (std::size_t i = slot(iKey); m_aSlots[i] != kEmpty; i = next(i))
            if (m_aSlots[i] == iKey) return true;
        return false;
    }

private:
    // No edge runs from vertex 0xffffffff.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    // Fibonacci hashing: the top bits of the key times 2^64 / golden ratio.
    std::size_t slot(std::uint64_t iKey) const { return static_cast<std::size_t>((iKey * 0x9E3779B97F4A7C15ull) >> m_iShift); }
    // The mask wraps the probe only because the slot count is a power of two.
    std::size_t next(std::size_t i) const { return (i + 1) & (m_aSlots.ItemCount() - 1); }

    mudbox::Store<std::uint64_t> m_aSlots;
    unsigned int m_iShift;
};

FaceCornerInfo makeFace(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    FaceCornerInfo f;
    f.corners[0] = a;
    f.corners[1] = b;
    f.corners[2] = c;
    f.corners[3] = d;
    return f;
}

void addQuadWalls(const ShellSource& cSource, std::int32_t V, mudbox::Store<FaceCornerInfo>& aOut) {
    const mudbox::Store<FaceCornerInfo>& aFaces = cSource.mesh.faces;
    for (std::size_t f = 0; f < aFaces.ItemCount(); ++f) {
        const std::int32_t* c = aFaces[f].corners;
        for (unsigned int k = 0; k < 4; ++k) {
            const std::int32_t x = c[k], y = c[(k + 1) % 4];
            // A collapsed side (a triangle held as a quad) has no length to wall.
            if (cSource.neighbours[4 * f + k] >= 0 || x == y) continue;
            // The face runs the side x to y; the wall runs it y to x on the moved layer, then
            // drops to the originals, matching the reversed faces there.
            aOut.Add(makeFace(y, x, x + V, y + V));
        }
    }
}

void addTriangleWalls(const ShellSource& cSource, std::int32_t V, mudbox::Store<FaceCornerInfo>& aOut) {
    const std::size_t iEdges = cSource.edges.ItemCount();
    const std::size_t kAhead = 16;
    DirectedEdgeSet aDirected(iEdges);
    for (std::size_t i = 0; i < iEdges; ++i) {
        // Keys are prefetched 16 edges before they are inserted.
        if (i + kAhead < iEdges) {
            const EdgeMapInfo& e = cSource.edges[i + kAhead];
            aDirected.prefetch(edgeKey(e.startVertex, e.endVertex));
        }
        const EdgeMapInfo& e = cSource.edges[i];
        aDirected.insert(edgeKey(e.startVertex, e.endVertex));
    }

    const mudbox::Store<FaceCornerInfo>& aFaces = cSource.mesh.faces;
    // Each face prefetches three keys, so 5 faces ahead is about the same 15 to 16 keys.
    const std::size_t iAhead = kAhead / 3;
    for (std::size_t f = 0; f < aFaces.ItemCount(); ++f) {
        if (f + iAhead < aFaces.ItemCount()) {
            const std::int32_t* n = aFaces[f + iAhead].corners;
            for (unsigned int k = 0; k < 3; ++k) aDirected.prefetch(edgeKey(n[(k + 1) % 3], n[k]));
        }
        const std::int32_t* c = aFaces[f].corners;
        bool aInner[3];
        // Side k runs c[k] to c[k + 1]; it is inner when some edge runs c[k + 1] to c[k].
        for (unsigned int k = 0; k < 3; ++k) aInner[k] = aDirected.contains(edgeKey(c[(k + 1) % 3], c[k]));
        for (unsigned int k = 0; k < 3; ++k) {
            if (aInner[k]) continue;
            const std::int32_t x = c[k], y = c[(k + 1) % 3];
            // The quad wall (y, x, x + V, y + V) as two triangles split along x to y + V.
            aOut.Add(makeFace(y, x, y + V, -1));
            aOut.Add(makeFace(x, x + V, y + V, -1));
        }
    }
}

}  // namespace

void thickenShell(const ShellSource& cSource, float fThickness, MeshLists& cShell) {
    const mudbox::Store<mudbox::Vector>& aPositions = cSource.mesh.positions;
    const mudbox::Store<FaceCornerInfo>& aFaces = cSource.mesh.faces;
    const std::size_t iVertices = aPositions.ItemCount();
    const std::size_t iFaces = aFaces.ItemCount();
    const std::int32_t V = static_cast<std::int32_t>(iVertices);

    cShell.positions.Clear();
    cShell.faces.Clear();
    cShell.positions.Reserve(2 * iVertices);
    cShell.faces.Reserve(2 * iFaces);

    // The packed normals are unit vectors times 32767.
    const float s = 1.0f / 32767.0f;
    for (std::size_t i = 0; i < iVertices; ++i) {
        const mudbox::PackedNormal n = cSource.normals[i];
        const mudbox::Vector& p = aPositions[i];
        cShell.positions.Add(mudbox::Vector(p.x + (static_cast<float>(n.x) * s) * fThickness,
                                            p.y + (static_cast<float>(n.y) * s) * fThickness,
                                            p.z + (static_cast<float>(n.z) * s) * fThickness));
    }
    for (std::size_t i = 0; i < iVertices; ++i) cShell.positions.Add(aPositions[i]);

    for (const FaceCornerInfo& f : aFaces) cShell.faces.Add(cSource.quads ? f : makeFace(f.corners[0], f.corners[1], f.corners[2], -1));
    for (const FaceCornerInfo& f : aFaces) {
        const std::int32_t* c = f.corners;
        // Reversing the corners, e.g. (a, b, c, d) to (a + V, d + V, c + V, b + V), turns the
        // original layer to face away from the moved one.
        cShell.faces.Add(cSource.quads ? makeFace(c[0] + V, c[3] + V, c[2] + V, c[1] + V)
                                       : makeFace(c[0] + V, c[2] + V, c[1] + V, -1));
    }

    // Walls are added after both layers, so the first 2F faces are always the two layers.
    if (cSource.quads)
        addQuadWalls(cSource, V, cShell.faces);
    else
        addTriangleWalls(cSource, V, cShell.faces);
}
