#include "ziderarez/levelsetcsg.h"

#include <openvdb/tools/Composite.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <openvdb/version.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// The search for loose pieces repeats how volumeToMesh joins voxels into shells: it
// reads that tool's internal tables and point placement (sAmbiguousFace,
// sEdgeGroupTable, computePoint) and copies its numbering of a cell's corners and
// edges, as OpenVDB 10 has them. Another version may change any of them without notice.
#if OPENVDB_LIBRARY_MAJOR_VERSION_NUMBER != 10
#error \
    "levelsetcsg.cpp follows OpenVDB 10's volumeToMesh internals: compare kCorners, kEdges, the ambiguous-face steps of cellSigns and computePoint with the new tools/VolumeToMesh.h, run test_ziderarez (MeshedJoins), then allow the new version here."
#endif

namespace {

using openvdb::Coord;
namespace vtm = openvdb::tools::volume_to_mesh_internal;

// A piece of less than one voxel of volume spans a few voxels at most (a short run
// along the crossing); anything larger is left alone without a closer look.
const std::size_t kMaxPieceVoxels = 64;

// Loose pieces lie where both surfaces pass within about a voxel; in voxel sizes.
const float kNearBoth = 2.0f;

// volumeToMesh's numbering of a cell's corners and edges (its edge-group table
// is indexed by these).
const std::array<Coord, 8> kCorners = {Coord(0, 0, 0), Coord(1, 0, 0), Coord(1, 0, 1), Coord(0, 0, 1),
                                       Coord(0, 1, 0), Coord(1, 1, 0), Coord(1, 1, 1), Coord(0, 1, 1)};
const int kEdges[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                           {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const std::array<Coord, 6> kFaceSteps = {Coord(-1, 0, 0), Coord(1, 0, 0), Coord(0, -1, 0),
                                         Coord(0, 1, 0),  Coord(0, 0, -1), Coord(0, 0, 1)};

int cornerIndex(const Coord& d) {
    for (int k = 0; k < 8; ++k)
        if (kCorners[k] == d) return k;
    return -1;
}

// Reads both operands before the combination and finds the loose pieces of its result.
//
// The result keeps a voxel on one side: outside both for a union, inside both for an
// intersection, inside A and outside B for a difference. Only that side can break into
// new pieces (its complement is a union of the inputs' own pieces), so only its pieces
// are examined. Pieces are joined exactly as volumeToMesh joins them into one shell: by
// shared faces, and through a cell whose edge groups put two corners on one vertex.
class LoosePieces {
public:
    LoosePieces(const openvdb::FloatGrid& cA, const openvdb::FloatGrid& cB, BoolType eType)
        : m_cA(cA.getConstAccessor()), m_cB(cB.getConstAccessor()), m_eType(eType), m_cLarge(m_aLargeTree),
          m_cDone(m_aDoneTree) {}

    // The voxels of every loose piece, each once. Seeds are the voxels of the kept side
    // where both surfaces pass within fNear, so only leaves that both grids hold are read.
    std::vector<Coord> find(const openvdb::FloatGrid& cA, float fNear) {
        std::vector<Coord> aTurn;
        for (auto it = cA.tree().cbeginLeaf(); it; ++it) {
            const openvdb::FloatTree::LeafNodeType* pLeafB = m_cB.probeConstLeaf(it->origin());
            if (!pLeafB) continue;
            for (openvdb::Index i = 0; i < openvdb::FloatTree::LeafNodeType::SIZE; ++i) {
                const float a = it->getValue(i), b = second(pLeafB->getValue(i));
                if (!kept(a) || !kept(b) || std::fabs(a) > fNear || std::fabs(b) > fNear) continue;
                examine(it->offsetToGlobalCoord(i), aTurn);
            }
        }
        return aTurn;
    }

private:
    float first(const Coord& p) const { return m_cA.getValue(p); }
    // A difference keeps A's inside and B's outside, so B enters negated, as csgDifference takes it.
    float second(float b) const { return m_eType == BoolDifference ? openvdb::math::negative(b) : b; }
    float second(const Coord& p) const { return second(m_cB.getValue(p)); }
    // The side of one operand that the result keeps.
    bool kept(float v) const { return m_eType == BoolUnion ? !(v < 0.0f) : v < 0.0f; }
    bool inPiece(const Coord& p) const { return kept(first(p)) && kept(second(p)); }
    // The result's value, as the combination forms it.
    float result(const Coord& p) const {
        const float a = first(p), b = second(p);
        return m_eType == BoolUnion ? std::min(a, b) : std::max(a, b);
    }

    std::uint8_t rawSigns(const Coord& cCell) const {
        std::uint8_t iSigns = 0;
        for (int k = 0; k < 8; ++k)
            if (result(cCell + kCorners[k]) < 0.0f) iSigns |= std::uint8_t(1u << k);
        return iSigns;
    }
    // The cell's sign flags after volumeToMesh's correction of an ambiguous face
    // shared with its neighbour.
    std::uint8_t cellSigns(const Coord& cCell) const {
        std::uint8_t iSigns = rawSigns(cCell);
        if (iSigns == 0 || iSigns == 0xFF) return iSigns;
        static const int aStep[7][4] = {{0, 0, 0, 0},  {0, 0, -1, 3}, {1, 0, 0, 4}, {0, 0, 1, 1},
                                        {-1, 0, 0, 2}, {0, -1, 0, 6}, {0, 1, 0, 5}};
        const int iFace = vtm::sAmbiguousFace[iSigns];
        if (iFace > 0 && iFace < 7) {
            const Coord cNext = cCell.offsetBy(aStep[iFace][0], aStep[iFace][1], aStep[iFace][2]);
            if (vtm::sAmbiguousFace[rawSigns(cNext)] == aStep[iFace][3]) iSigns = std::uint8_t(~iSigns);
        }
        return iSigns;
    }
    // Bit set of the edge groups (volumeToMesh's vertices) of the cell's edges at corner k.
    static unsigned int cornerGroups(std::uint8_t iSigns, int k) {
        unsigned int iGroups = 0;
        for (int e = 0; e < 12; ++e)
            if (kEdges[e][0] == k || kEdges[e][1] == k) iGroups |= 1u << vtm::sEdgeGroupTable[iSigns][e + 1];
        return iGroups & ~1u;  // group 0: no crossing
    }

public:
    // Neighbours of p on its side that share a shell with it without sharing a face:
    // corners of one cell whose edges volumeToMesh gives one vertex.
    void joinedAcross(const Coord& p, std::vector<Coord>& aOut) const {
        for (int k = 0; k < 8; ++k) {
            const Coord cCell = p - kCorners[k];
            const std::uint8_t iSigns = cellSigns(cCell);
            const unsigned int iGroups = cornerGroups(iSigns, k);
            if (!iGroups) continue;
            for (int m = 0; m < 8; ++m) {
                const Coord d = kCorners[m] - kCorners[k];
                if (std::abs(d[0]) + std::abs(d[1]) + std::abs(d[2]) < 2) continue;  // itself or a face neighbour
                const Coord q = cCell + kCorners[m];
                if (inPiece(q) && (cornerGroups(iSigns, m) & iGroups)) aOut.push_back(q);
            }
        }
    }

private:
    // True when the piece's border holds both what A excludes and what B excludes:
    // the combination cut it loose. A piece bordered by one input alone is that input's own.
    bool cutByBoth(const std::vector<Coord>& aPiece) const {
        bool bByA = false, bByB = false;
        for (const Coord& p : aPiece)
            for (const Coord& d : kFaceSteps) {
                const Coord q = p + d;
                const bool bA = kept(first(q)), bB = kept(second(q));
                bByA = bByA || (!bA && bB);
                bByB = bByB || (bA && !bB);
            }
        return bByA && bByB;
    }

    // Volume, in voxels, of the shells volumeToMesh makes around the piece: one quad per
    // crossed edge, through the group vertex of each of the four cells around it.
    double meshedVolume(const std::vector<Coord>& aPiece) const {
        const Coord& cOrigin = aPiece.front();
        double fVolume = 0.0;
        for (const Coord& p : aPiece)
            for (int iAxis = 0; iAxis < 3; ++iAxis)
                for (int iDir = -1; iDir <= 1; iDir += 2) {
                    Coord q = p;
                    q[iAxis] += iDir;
                    if (inPiece(q)) continue;
                    const Coord cLow = iDir > 0 ? p : q;
                    const int u = (iAxis + 1) % 3, v = (iAxis + 2) % 3;
                    std::array<openvdb::Vec3d, 4> aQuad;
                    for (int c = 0; c < 4; ++c) {
                        Coord cCell = cLow;
                        cCell[u] -= (c == 1 || c == 2) ? 1 : 0;
                        cCell[v] -= (c == 2 || c == 3) ? 1 : 0;
                        const std::uint8_t iSigns = cellSigns(cCell);
                        Coord cHigh = cLow;
                        cHigh[iAxis] += 1;
                        const int k0 = cornerIndex(cLow - cCell), k1 = cornerIndex(cHigh - cCell);
                        int iGroup = 0;
                        for (int e = 0; e < 12; ++e)
                            if ((kEdges[e][0] == k0 && kEdges[e][1] == k1) || (kEdges[e][0] == k1 && kEdges[e][1] == k0))
                                iGroup = vtm::sEdgeGroupTable[iSigns][e + 1];
                        if (iGroup == 0) return 1e30;  // not a crossing after all: leave the piece alone
                        std::array<double, 8> aValues;
                        for (int k = 0; k < 8; ++k) aValues[k] = result(cCell + kCorners[k]);
                        aQuad[c] = (cCell - cOrigin).asVec3d() + vtm::computePoint(aValues, iSigns, std::uint8_t(iGroup), 0.0);
                    }
                    // Split along the diagonal the host's triangulation of the result takes.
                    const double fQuad = aQuad[0].dot(aQuad[1].cross(aQuad[3])) + aQuad[1].dot(aQuad[2].cross(aQuad[3]));
                    fVolume += (inPiece(cLow) ? fQuad : -fQuad) / 6.0;
                }
        return std::fabs(fVolume);
    }

    void examine(const Coord& cSeed, std::vector<Coord>& aTurn) {
        if (m_cLarge.isValueOn(cSeed) || m_cDone.isValueOn(cSeed)) return;
        std::vector<Coord>& aPiece = m_aPiece;
        aPiece.assign(1, cSeed);
        // False once the piece reaches a known large one or grows past the limit.
        auto add = [&](const Coord& q) {
            if (std::find(aPiece.begin(), aPiece.end(), q) != aPiece.end()) return true;
            if (aPiece.size() >= kMaxPieceVoxels || m_cLarge.isValueOn(q)) return false;
            aPiece.push_back(q);
            return true;
        };
        bool bLarge = false;
        for (std::size_t i = 0; i < aPiece.size() && !bLarge; ++i) {
            // Face neighbours first: inside a large piece they end the search cheaply.
            const Coord p = aPiece[i];
            for (const Coord& d : kFaceSteps)
                if (!bLarge && inPiece(p + d)) bLarge = !add(p + d);
            if (bLarge) break;
            m_aAcross.clear();
            joinedAcross(p, m_aAcross);
            for (const Coord& q : m_aAcross)
                if (!bLarge) bLarge = !add(q);
        }
        if (bLarge) {
            for (const Coord& p : aPiece) m_cLarge.setValueOn(p);
            return;
        }
        for (const Coord& p : aPiece) m_cDone.setValueOn(p);
        if (cutByBoth(aPiece) && meshedVolume(aPiece) < 1.0) aTurn.insert(aTurn.end(), aPiece.begin(), aPiece.end());
    }

    openvdb::FloatGrid::ConstAccessor m_cA, m_cB;
    const BoolType m_eType;
    // Voxels known to lie in a large piece, and in a small one already weighed.
    openvdb::MaskTree m_aLargeTree, m_aDoneTree;
    openvdb::tree::ValueAccessor<openvdb::MaskTree> m_cLarge, m_cDone;
    std::vector<Coord> m_aPiece, m_aAcross;  // scratch lists of examine()
};

}  // namespace

std::vector<Coord> getJoinedAcross(const openvdb::FloatGrid& cGrid, const Coord& p) {
    // An intersection of the grid with itself keeps the inside, and its result is the grid.
    std::vector<Coord> aJoined;
    LoosePieces(cGrid, cGrid, BoolIntersection).joinedAcross(p, aJoined);
    return aJoined;
}

void combineLevelSets(openvdb::FloatGrid& cA, openvdb::FloatGrid& cB, BoolType eType) {
    const float fVoxel = static_cast<float>(cA.voxelSize()[0]);
    const std::vector<Coord> aTurn = LoosePieces(cA, cB, eType).find(cA, kNearBoth * fVoxel);

    switch (eType) {
    case BoolDifference:
        openvdb::tools::csgDifference(cA, cB, true, false);
        break;
    case BoolUnion:
        openvdb::tools::csgUnion(cA, cB, true, false);
        break;
    case BoolIntersection:
        openvdb::tools::csgIntersection(cA, cB, true, false);
        break;
    }

    // Turning the sign of a loose piece's voxels takes its shells out of the mesh and
    // touches nothing else: the piece shares no shell with the rest.
    openvdb::FloatGrid::Accessor cResult = cA.getAccessor();
    const float fLeast = 1e-3f * fVoxel;
    for (const Coord& p : aTurn) {
        const float v = cResult.getValue(p);
        cResult.setValueOnly(p, v < 0.0f ? -v : -std::max(v, fLeast));
    }
}
