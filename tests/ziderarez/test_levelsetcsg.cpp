// The grouping the level-set combination tells loose pieces apart by, against the shells
// volumeToMesh itself makes: it repeats OpenVDB's internal tables, so a version whose
// meshing joins voxels differently fails here.
#include <openvdb/tools/VolumeToMesh.h>

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ziderarez/levelsetcsg.h"
#include "ziderarez/meshshells.h"

namespace {

using openvdb::Coord;

// Sign patterns on a block of voxels inside one leaf: inside (negative) or outside, at
// magnitudes below a voxel, in a grid whose background lies outside.
class MeshedJoinsTest : public ::testing::Test {
protected:
    void SetUp() override { openvdb::initialize(); }

    static openvdb::FloatGrid::Ptr grid(const std::map<Coord, float>& aValues) {
        openvdb::FloatGrid::Ptr pGrid = openvdb::FloatGrid::create(1.0f);
        openvdb::FloatGrid::Accessor a = pGrid->getAccessor();
        for (const auto& [p, v] : aValues) a.setValue(p, v);
        return pGrid;
    }

    // Shells volumeToMesh makes of the grid.
    static std::size_t meshedShells(const openvdb::FloatGrid& cGrid) {
        std::vector<openvdb::Vec3s> aPoints;
        std::vector<openvdb::Vec4I> aQuads;
        openvdb::tools::volumeToMesh(cGrid, aPoints, aQuads, 0.0);
        return getMeshShells(aPoints, aQuads, -1.0).aShells.size();
    }

    // Pieces of the inside voxels, joined through shared faces and getJoinedAcross.
    static std::size_t joinedPieces(const openvdb::FloatGrid& cGrid, const std::map<Coord, float>& aValues) {
        std::vector<Coord> aInside;
        for (const auto& [p, v] : aValues)
            if (v < 0.0f) aInside.push_back(p);
        std::map<Coord, std::size_t> aIndex;
        for (std::size_t i = 0; i < aInside.size(); ++i) aIndex[aInside[i]] = i;
        std::vector<std::size_t> aParent(aInside.size());
        std::iota(aParent.begin(), aParent.end(), std::size_t(0));
        auto root = [&](std::size_t i) {
            while (aParent[i] != i) i = aParent[i] = aParent[aParent[i]];
            return i;
        };
        auto join = [&](const Coord& p, const Coord& q) {
            const auto it = aIndex.find(q);
            if (it != aIndex.end()) aParent[root(aIndex[p])] = root(it->second);
        };
        for (const Coord& p : aInside) {
            for (int iAxis = 0; iAxis < 3; ++iAxis) {
                Coord q = p;
                q[iAxis] += 1;
                join(p, q);
            }
            for (const Coord& q : getJoinedAcross(cGrid, p)) {
                EXPECT_TRUE(aIndex.count(q)) << "joined to a voxel that is not inside";
                join(p, q);
            }
        }
        std::size_t iPieces = 0;
        for (std::size_t i = 0; i < aInside.size(); ++i) iPieces += root(i) == i;
        return iPieces;
    }

    static std::string describe(const std::map<Coord, float>& aValues) {
        std::string s;
        for (const auto& [p, v] : aValues) s += v < 0.0f ? '-' : '+';
        return s;
    }
};

// Every sign pattern of one cell's corners (a face or edge of two diagonal corners is
// joined or not as the tables say), and random patterns over a block of three by three
// by three voxels, where neighbouring cells correct each other's ambiguous faces. The
// block's centre is inside, so that every outside voxel meets the background and each
// shell bounds one piece (an enclosed outside voxel would add a shell of its own).
TEST_F(MeshedJoinsTest, PiecesMatchTheShellsOfVolumeToMesh) {
    std::mt19937 cRandom(18);
    std::uniform_real_distribution<float> cMagnitude(0.05f, 0.95f);
    auto check = [&](int iSize, unsigned int iPattern, bool bRandom) {
        std::map<Coord, float> aValues;
        int iBit = 0;
        for (int x = 0; x < iSize; ++x)
            for (int y = 0; y < iSize; ++y)
                for (int z = 0; z < iSize; ++z, ++iBit) {
                    const bool bCentre = x == 1 && y == 1 && z == 1;
                    const bool bInside = bRandom ? bCentre || (cRandom() & 1u) != 0 : ((iPattern >> iBit) & 1u) != 0;
                    aValues[Coord(3 + x, 3 + y, 3 + z)] = bInside ? -cMagnitude(cRandom) : cMagnitude(cRandom);
                }
        const openvdb::FloatGrid::Ptr pGrid = grid(aValues);
        EXPECT_EQ(joinedPieces(*pGrid, aValues), meshedShells(*pGrid)) << describe(aValues);
    };
    for (unsigned int iPattern = 1; iPattern < 255; ++iPattern) check(2, iPattern, false);
    for (int k = 0; k < 400; ++k) check(3, 0, true);
}

}  // namespace
