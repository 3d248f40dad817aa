// The shell, the face renumbering and the fan split on plain lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "meshextract/facemap.h"
#include "meshextract/fansplit.h"
#include "meshextract/shell.h"

namespace {

using Faces = std::vector<std::vector<int>>;

Faces facesOf(const mudbox::Store<FaceCornerInfo>& aFaces, unsigned int iSides) {
    Faces a;
    for (const FaceCornerInfo& f : aFaces) a.emplace_back(f.corners, f.corners + iSides);
    return a;
}

FaceCornerInfo face(int a, int b, int c, int d = -1) { return FaceCornerInfo{{a, b, c, d}}; }

// A surface with unit normals along +y, borders worked out from its faces.
ShellSource surface(const std::vector<mudbox::Vector>& aPositions, const std::vector<FaceCornerInfo>& aFaces, bool bQuads,
                    const std::vector<int>& aNeighbours = {}) {
    ShellSource c;
    c.quads = bQuads;
    for (const mudbox::Vector& p : aPositions) {
        c.mesh.positions.Add(p);
        c.normals.Add(mudbox::PackedNormal{0, 32767, 0});
    }
    for (std::size_t f = 0; f < aFaces.size(); ++f) {
        c.mesh.faces.Add(aFaces[f]);
        if (bQuads) continue;
        for (int k = 0; k < 3; ++k)
            c.edges.Add(EdgeMapInfo{int(f), k, aFaces[f].corners[k], aFaces[f].corners[(k + 1) % 3]});
    }
    for (int n : aNeighbours) c.neighbours.Add(n);
    return c;
}

const std::vector<mudbox::Vector> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};

}  // namespace

TEST(Shell, SingleQuadBecomesABoxInFixedOrder) {
    MeshLists cShell;
    thickenShell(surface(kSquare, {face(0, 1, 2, 3)}, true, {-1, -1, -1, -1}), 0.5f, cShell);
    ASSERT_EQ(cShell.positions.ItemCount(), 8u);
    EXPECT_EQ(facesOf(cShell.faces, 4), (Faces{{0, 1, 2, 3}, {4, 7, 6, 5}, {1, 0, 4, 5}, {2, 1, 5, 6}, {3, 2, 6, 7}, {0, 3, 7, 4}}));
}

TEST(Shell, SingleTriangleBecomesAPrismInFixedOrder) {
    MeshLists cShell;
    thickenShell(surface({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {face(0, 1, 2)}, false), 0.5f, cShell);
    ASSERT_EQ(cShell.positions.ItemCount(), 6u);
    EXPECT_EQ(facesOf(cShell.faces, 3),
              (Faces{{0, 1, 2}, {3, 5, 4}, {1, 0, 4}, {0, 3, 4}, {2, 1, 5}, {1, 4, 5}, {0, 2, 3}, {2, 5, 3}}));
}

TEST(Shell, QuadWallsOnlyOnOpenSides) {
    // Two quads sharing the side 1-2: that side of each has a neighbour.
    std::vector<mudbox::Vector> aPositions = kSquare;
    aPositions.push_back({2, 0, 0});
    aPositions.push_back({2, 0, 1});
    MeshLists cShell;
    thickenShell(surface(aPositions, {face(0, 1, 2, 3), face(1, 4, 5, 2)}, true, {-1, 1, -1, -1, -1, -1, -1, 0}), 1.0f,
                 cShell);
    const Faces a = facesOf(cShell.faces, 4);
    ASSERT_EQ(a.size(), 4u + 6u);
    EXPECT_EQ(Faces(a.begin() + 4, a.end()),
              (Faces{{1, 0, 6, 7}, {3, 2, 8, 9}, {0, 3, 9, 6}, {4, 1, 7, 10}, {5, 4, 10, 11}, {2, 5, 11, 8}}));
}

TEST(Shell, TriangleBorderIsAnEdgeNoOtherFaceRunsBack) {
    const std::vector<mudbox::Vector> aPositions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    struct Case {
        const char* sName;
        FaceCornerInfo cSecond;
        std::size_t iFaces;
        int iWallsOn01;  // walls (1, 0, 5) built on the edge 0->1
    };
    const Case aCases[] = {
        {"opposite runs: shared edge inner", face(1, 0, 3), 4 + 2 * 4, 0},
        {"same direction: a border for both", face(0, 1, 3), 4 + 2 * 6, 2},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sName);
        MeshLists cShell;
        thickenShell(surface(aPositions, {face(0, 1, 2), c.cSecond}, false), 1.0f, cShell);
        const Faces a = facesOf(cShell.faces, 3);
        EXPECT_EQ(a.size(), c.iFaces);
        EXPECT_EQ(std::count(a.begin(), a.end(), std::vector<int>{1, 0, 5}), c.iWallsOn01);
        EXPECT_EQ(std::count(a.begin(), a.end(), std::vector<int>{0, 4, 5}), c.iWallsOn01);
    }
}

TEST(Shell, EmptyEdgeTableMakesEveryTriangleEdgeABorder) {
    ShellSource cSource = surface({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {face(0, 1, 2), face(2, 1, 3)}, false);
    cSource.edges.Clear();
    MeshLists cShell;
    thickenShell(cSource, 1.0f, cShell);
    EXPECT_EQ(cShell.faces.ItemCount(), 4u + 2 * 6u);
}

TEST(Shell, OnlyTheFirstCopyMovesByNormalTimesScaleTimesThickness) {
    ShellSource cSource = surface({{0.1f, 0.2f, 0.3f}, {-4.5f, 7.25f, 1e-3f}, {3.0f, -2.0f, 100.0f}, {0, 0, 0}},
                                  {face(0, 1, 2, 3)}, true, {-1, -1, -1, -1});
    const mudbox::PackedNormal aNormals[] = {{32767, 0, 0}, {0, -32767, 0}, {18918, 18918, -18918}, {1, -2, 32766}};
    for (int i = 0; i < 4; ++i) cSource.normals[i] = aNormals[i];
    const float s = 1.0f / 32767.0f;
    for (float fThickness : {0.01f, 1.0f, 2.5f, 100.0f}) {
        MeshLists cShell;
        thickenShell(cSource, fThickness, cShell);
        for (int i = 0; i < 4; ++i) {
            const mudbox::Vector p = cSource.mesh.positions[i];
            const mudbox::PackedNormal n = aNormals[i];
            EXPECT_EQ(cShell.positions[i], mudbox::Vector(p.x + (float(n.x) * s) * fThickness, p.y + (float(n.y) * s) * fThickness,
                                                          p.z + (float(n.z) * s) * fThickness));
            EXPECT_EQ(cShell.positions[4 + i], p);
        }
    }
    // A full component at the origin moves by exactly s * 32767 * thickness.
    cSource.mesh.positions[3] = mudbox::Vector(0, 0, 0);
    cSource.normals[3] = mudbox::PackedNormal{32767, 0, 0};
    MeshLists cShell;
    thickenShell(cSource, 100.0f, cShell);
    EXPECT_EQ(cShell.positions[3].x, (s * 32767.0f) * 100.0f);
    EXPECT_NE(cShell.positions[3].x, (1.0f / 32768.0f * 32767.0f) * 100.0f);
}

TEST(FaceMap, FlaggedVerticesByPatchThenFacesRenumbered) {
    std::vector<SelectedFacePatch> aPatches(2);
    aPatches[0].geometryIndex = 0;
    for (std::uint8_t b : {1, 0, 1, 1, 1}) aPatches[0].vertexSelected.Add(b);  // vertex 4 is used by no face
    aPatches[0].faces.Add(face(3, 2, 0));
    aPatches[1].geometryIndex = 2;
    for (std::uint8_t b : {0, 1, 1, 1}) aPatches[1].vertexSelected.Add(b);
    aPatches[1].faces.Add(face(1, 2, 3));
    aPatches[1].faces.Add(face(3, 2, 1));

    mudbox::Store<VertexMapInfo> aMap;
    mudbox::Store<FaceCornerInfo> aFaces;
    mapSelectedFaces(aPatches, 3, aMap, aFaces);

    std::vector<std::pair<int, int>> aEntries;
    for (const VertexMapInfo& e : aMap) aEntries.emplace_back(e.geometryIndex, e.vertexIndex);
    EXPECT_EQ(aEntries, (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {0, 3}, {0, 4}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(facesOf(aFaces, 4), (Faces{{2, 1, 0, -1}, {4, 5, 6, -1}, {6, 5, 4, -1}}));
}

TEST(FaceMap, CornerWithoutFlagTakesItsVertexAfterAllFlaggedOnes) {
    std::vector<SelectedFacePatch> aPatches(2);
    aPatches[0].geometryIndex = 0;
    for (std::uint8_t b : {1, 0, 1, 0, 1}) aPatches[0].vertexSelected.Add(b);
    aPatches[0].faces.Add(face(0, 1, 2, 3));
    aPatches[0].faces.Add(face(1, 4, 2, 3));
    aPatches[1].geometryIndex = 1;
    for (std::uint8_t b : {1, 1, 0, 1}) aPatches[1].vertexSelected.Add(b);
    aPatches[1].faces.Add(face(0, 1, 2, 3));

    mudbox::Store<VertexMapInfo> aMap;
    mudbox::Store<FaceCornerInfo> aFaces;
    mapSelectedFaces(aPatches, 4, aMap, aFaces);

    std::vector<std::pair<int, int>> aEntries;
    for (const VertexMapInfo& e : aMap) aEntries.emplace_back(e.geometryIndex, e.vertexIndex);
    // Flagged 0:0, 0:2, 0:4, 1:0, 1:1, 1:3; then 0:1, 0:3, 1:2 in the order faces use them.
    EXPECT_EQ(aEntries,
              (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {0, 4}, {1, 0}, {1, 1}, {1, 3}, {0, 1}, {0, 3}, {1, 2}}));
    EXPECT_EQ(facesOf(aFaces, 4), (Faces{{0, 6, 1, 7}, {6, 2, 1, 7}, {3, 4, 8, 5}}));
}

TEST(FaceMap, CornerOutsideItsPatchIsRefused) {
    for (int iCorner : {-1, 4, 27, 1000000, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(iCorner);
        std::vector<SelectedFacePatch> aPatches(1);
        for (std::uint8_t b : {1, 1, 1, 1}) aPatches[0].vertexSelected.Add(b);
        aPatches[0].faces.Add(face(0, 1, 2));
        aPatches[0].faces.Add(face(2, iCorner, 3));
        mudbox::Store<VertexMapInfo> aMap;
        mudbox::Store<FaceCornerInfo> aFaces;
        EXPECT_FALSE(mapSelectedFaces(aPatches, 3, aMap, aFaces));
    }
}

TEST(FanSplit, RepeatedCornersAreMerged) {
    const struct {
        FaceCornerInfo cFace;
        unsigned int iSides;
        std::vector<int> aMerged;  // empty: left out
    } aCases[] = {
        {face(0, 1, 2, 3), 4, {0, 1, 2, 3}}, {face(0, 1, 1, 3), 4, {0, 1, 3, 3}}, {face(0, 1, 2, 0), 4, {0, 1, 2, 2}},
        {face(0, 1, 0, 3), 4, {0, 1, 3, 3}}, {face(4, 4, 4, 3), 4, {}},           {face(0, 1, 2), 3, {0, 1, 2}},
        {face(0, 2, 2), 3, {}},
        // a triangle's fourth corner is not one of its corners
        {face(0, 1, 2, 0), 3, {0, 1, 2}},
    };
    for (const auto& c : aCases) {
        mudbox::Store<FaceCornerInfo> aFaces;
        aFaces.Add(face(5, 6, 7, 8));
        aFaces.Add(c.cFace);
        aFaces.Add(face(9, 10, 11, 12));
        mergeRepeatedCorners(aFaces, c.iSides);
        const auto aAfter = facesOf(aFaces, c.iSides);
        SCOPED_TRACE(testing::PrintToString(aAfter));
        ASSERT_EQ(aAfter.size(), c.aMerged.empty() ? 2u : 3u);
        EXPECT_EQ(aAfter.front()[0], 5);
        EXPECT_EQ(aAfter.back()[0], 9);
        if (!c.aMerged.empty()) {
            EXPECT_EQ(aAfter[1], c.aMerged);
        }
    }
}

// Triangles held as quads meet their neighbours on their three sides; their repeated
// corner follows the third when a fan is split off.
TEST(FanSplit, TrianglesHeldAsQuadsSplitLikeTriangles) {
    // Two triangles held as quads that share the edge 0-2, and a third that meets them at 0 only.
    mudbox::Store<FaceCornerInfo> aFaces;
    aFaces.Add(face(0, 1, 2, 2));
    aFaces.Add(face(0, 2, 3, 3));
    aFaces.Add(face(4, 5, 0, 0));
    mudbox::Store<std::int32_t> aCopiedFrom;
    splitVertexFans(aFaces, 4, 6, aCopiedFrom);
    ASSERT_EQ(aCopiedFrom.ItemCount(), 1u);
    EXPECT_EQ(aCopiedFrom[0], 0);
    const auto aAfter = facesOf(aFaces, 4);
    EXPECT_EQ(aAfter[0], (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(aAfter[1], (std::vector<int>{0, 2, 3, 3}));
    EXPECT_EQ(aAfter[2], (std::vector<int>{4, 5, 6, 6}));
}

TEST(FanSplit, SurfacesWithOneFanPerVertexStayAsTheyAre) {
    const struct {
        const char* sName;
        unsigned int iSides;
        std::vector<FaceCornerInfo> aFaces;
    } aCases[] = {
        {"2 x 2 grid", 4, {face(0, 3, 4, 1), face(1, 4, 5, 2), face(3, 6, 7, 4), face(4, 7, 8, 5)}},
        {"closed tetrahedron", 3, {face(0, 2, 1), face(0, 1, 3), face(1, 2, 3), face(2, 0, 3)}},
        {"strip with an unused vertex", 3, {face(0, 1, 2), face(2, 1, 3), face(2, 3, 5)}},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sName);
        mudbox::Store<FaceCornerInfo> aFaces;
        for (const FaceCornerInfo& f : c.aFaces) aFaces.Add(f);
        const Faces aBefore = facesOf(aFaces, c.iSides);
        mudbox::Store<std::int32_t> aCopied;
        aCopied.Add(42);
        splitVertexFans(aFaces, c.iSides, 9, aCopied);
        EXPECT_EQ(facesOf(aFaces, c.iSides), aBefore);
        EXPECT_TRUE(aCopied.IsEmpty());
    }
}

TEST(FanSplit, EachFurtherFanTakesANewVertexInVertexThenFaceOrder) {
    const struct {
        const char* sName;
        unsigned int iSides;
        std::size_t iVertices;
        std::vector<FaceCornerInfo> aFaces;
        Faces aExpected;
        std::vector<int> aCopied;
    } aCases[] = {
        // Two cells of a 2 x 2 grid that touch at vertex 4 only.
        {"diagonal cells", 4, 9, {face(0, 3, 4, 1), face(4, 7, 8, 5)}, {{0, 3, 4, 1}, {9, 7, 8, 5}}, {4}},
        // Four triangles round vertex 0, joined in pairs across 0-1 and 0-3; the two
        // that run 0->5 the same way are cut apart there, at 0 and at 5.
        {"pairs cut along an edge run the same way",
         3,
         6,
         {face(0, 1, 2), face(0, 3, 4), face(1, 0, 5), face(0, 5, 3)},
         {{0, 1, 2}, {6, 3, 4}, {1, 0, 5}, {6, 7, 3}},
         {0, 5}},
        // Vertex 0 of the same face pair twice: the faces share no edge that runs
        // back, so each keeps its own copy of all three vertices.
        {"face twice", 3, 3, {face(0, 1, 2), face(0, 1, 2)}, {{0, 1, 2}, {3, 4, 5}}, {0, 1, 2}},
        // Three quads on the edge 0-1 and nothing else between them: all three are cut
        // apart, so 0 and 1 get two copies each.
        {"three faces on an edge",
         4,
         8,
         {face(0, 1, 2, 3), face(1, 0, 4, 5), face(0, 1, 6, 7)},
         {{0, 1, 2, 3}, {10, 8, 4, 5}, {9, 11, 6, 7}},
         {0, 0, 1, 1}},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sName);
        mudbox::Store<FaceCornerInfo> aFaces;
        for (const FaceCornerInfo& f : c.aFaces) aFaces.Add(f);
        mudbox::Store<std::int32_t> aCopied;
        splitVertexFans(aFaces, c.iSides, c.iVertices, aCopied);
        EXPECT_EQ(facesOf(aFaces, c.iSides), c.aExpected);
        EXPECT_EQ(std::vector<int>(aCopied.begin(), aCopied.end()), c.aCopied);
    }
}

namespace {

// Triangles (centre, rim i, rim i + 1) round the centre, on the rim vertices iFirst
// to iFirst + iCount - 1; a closed fan also joins the last rim vertex to the first.
std::vector<FaceCornerInfo> triangleFan(int iCentre, int iFirst, int iCount, bool bClosed) {
    std::vector<FaceCornerInfo> a;
    for (int i = 0; i + 1 < iCount; ++i) a.push_back(face(iCentre, iFirst + i, iFirst + i + 1));
    if (bClosed) a.push_back(face(iCentre, iFirst + iCount - 1, iFirst));
    return a;
}

}  // namespace

// Vertices where many faces meet are sorted out another way than the usual few.
TEST(FanSplit, VerticesOfManyFacesSplitByTheSameRule) {
    std::vector<FaceCornerInfo> aDisk = triangleFan(0, 1, 24, true);
    std::vector<FaceCornerInfo> aTwoDisks = triangleFan(0, 1, 12, true);
    for (const FaceCornerInfo& f : triangleFan(0, 13, 12, true)) aTwoDisks.push_back(f);
    // Two open fans that share the centre and one rim edge, run the same way.
    std::vector<FaceCornerInfo> aFolded = triangleFan(0, 1, 12, false);
    for (const FaceCornerInfo& f : triangleFan(0, 1, 12, false)) aFolded.push_back(face(f.corners[0], f.corners[1] + 12 * (f.corners[1] > 1), f.corners[2] + 12 * (f.corners[2] > 1)));
    const struct {
        const char* sName;
        std::vector<FaceCornerInfo> aFaces;
        std::vector<int> aCopied;
    } aCases[] = {
        {"one disk of 24", aDisk, {}},
        {"two disks at one centre", aTwoDisks, {0}},
        {"two fans on one edge run the same way", aFolded, {0, 1}},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sName);
        mudbox::Store<FaceCornerInfo> aFaces;
        for (const FaceCornerInfo& f : c.aFaces) aFaces.Add(f);
        mudbox::Store<std::int32_t> aCopied;
        splitVertexFans(aFaces, 3, 25, aCopied);
        EXPECT_EQ(std::vector<int>(aCopied.begin(), aCopied.end()), c.aCopied);
        // The faces of the first fan keep the centre, the others take the copy.
        const std::size_t iFirstFan = c.aCopied.empty() ? c.aFaces.size() : c.aFaces.size() / 2;
        for (std::size_t f = 0; f < c.aFaces.size(); ++f)
            EXPECT_EQ(aFaces[f].corners[0], f < iFirstFan ? 0 : 25) << f;
    }
}
