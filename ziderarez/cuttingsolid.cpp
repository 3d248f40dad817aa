/*
 * Builds the cutting solid from a view curve. The curve's x and y form a ring, which is
 * triangulated into caps, and getClosedWalls pairs neighbouring points into sides. polygonToMesh
 * places every ring point twice, once at each depth getSolidDepths yields, and joins the two
 * copies into one triangle mesh. triangulateViewCurve gives only the flat cap, with the points
 * unchanged.
 */
#include "ziderarez/cuttingsolid.h"

#include <memory>

#include "common/hostmesh.h"
#include "geometry/triangulate.h"
#include "ziderarez/cuttingview.h"

std::vector<std::array<double, 2>> getViewRing(const QList<mudbox::Vector>& aPoints) {
    // The view plane is x, y; the ring is taken as drawn, without dropping points.
    std::vector<std::array<double, 2>> aRing;
    aRing.reserve(static_cast<std::size_t>(aPoints.size()));
    for (const mudbox::Vector& p : aPoints) aRing.push_back({{static_cast<double>(p.x), static_cast<double>(p.y)}});
    return aRing;
}

std::vector<std::uint32_t> getClosedWalls(std::size_t n) {
    std::vector<std::uint32_t> aWalls;
    aWalls.reserve(2 * n);
    // For n = 3 the pairs are (0,1), (1,2), (2,0). With n = 0 the loop never runs, so the modulo
    // never divides by zero.
    for (std::size_t i = 0; i < n; ++i) {
        aWalls.push_back(static_cast<std::uint32_t>(i));
        aWalls.push_back(static_cast<std::uint32_t>((i + 1) % n));
    }
    return aWalls;
}

MeshInput triangulateViewCurve(QList<mudbox::Vector> aPoints) {
    MeshInput cInput;
    cInput.reserved = 0;
    for (const mudbox::Vector& p : aPoints) cInput.vertices.Add(p);

    const std::vector<std::uint32_t> aIndices = triangulateRing(getViewRing(aPoints));
    // Indices are read in threes; one or two left over after the last full triple are dropped by
    // the k + 2 bound.
    for (std::size_t k = 0; k + 2 < aIndices.size(); k += 3) {
        FaceCornerInfo cFace{};
        cFace.corners[0] = static_cast<std::int32_t>(aIndices[k]);
        cFace.corners[1] = static_cast<std::int32_t>(aIndices[k + 1]);
        cFace.corners[2] = static_cast<std::int32_t>(aIndices[k + 2]);
        cInput.triangles.Add(cFace);
    }
    return cInput;
}

namespace {

FaceCornerInfo triangle(int a, int b, int c) {
    FaceCornerInfo cFace{};
    cFace.corners[0] = a;
    cFace.corners[1] = b;
    cFace.corners[2] = c;
    return cFace;
}

}  // namespace

mudbox::Mesh* curveToMesh(QList<mudbox::Vector> aPoints, const mudbox::Geometry& cTarget) {
    const std::vector<std::array<double, 2>> aRing = getViewRing(aPoints);
    return polygonToMesh(aRing, triangulateRing(aRing), getClosedWalls(aRing.size()), getWorldBox(cTarget));
}

mudbox::Mesh* polygonToMesh(const std::vector<std::array<double, 2>>& aPoints,
                            const std::vector<std::uint32_t>& aTriangles, const std::vector<std::uint32_t>& aWalls,
                            const mudbox::AxisAlignedBoundingBox& cTargetBox) {
    const mudbox::Camera& cCamera = *mudbox::TheKernel()->Scene()->ActiveCamera();
    float fDepth1 = 0.0f, fDepth2 = 0.0f;
    if (!getSolidDepths(cCamera, cTargetBox, fDepth1, fDepth2)) return nullptr;

    const int n = static_cast<int>(aPoints.size());
    mudbox::Store<mudbox::Vector> aPositions("cutting solid positions");
    aPositions.Reserve(2 * static_cast<std::size_t>(n));
    // Positions 0..n-1 hold the ring at fDepth1 and n..2n-1 the same ring at fDepth2, so the far
    // copy of point i is i + n.
    for (const float fDepth : {fDepth1, fDepth2}) {
        for (const std::array<double, 2>& p : aPoints) {
            const float x = static_cast<float>(p[0]), y = static_cast<float>(p[1]);
            aPositions.Add(cCamera.UnProject(mudbox::Vector(x / cCamera.ViewWidthFactor(), y, fDepth)));
        }
    }

    mudbox::Store<FaceCornerInfo> aFaces("cutting solid faces");
    // Each cap triangle is added twice and each wall (two indices) yields two triangles, so this
    // is the exact face count.
    aFaces.Reserve(2 * (aTriangles.size() / 3) + aWalls.size());
    auto corner = [](std::uint32_t i) { return static_cast<int>(i); };
    for (std::size_t k = 0; k + 2 < aTriangles.size(); k += 3)
        aFaces.Add(triangle(corner(aTriangles[k]), corner(aTriangles[k + 1]), corner(aTriangles[k + 2])));
    // Swapping the last two corners reverses the winding, so the far cap faces the opposite way
    // from the near one.
    for (std::size_t k = 0; k + 2 < aTriangles.size(); k += 3)
        aFaces.Add(triangle(corner(aTriangles[k]) + n, corner(aTriangles[k + 2]) + n, corner(aTriangles[k + 1]) + n));
    // Each wall (a, b) becomes the quad a, b, n+b, n+a split in two; for n = 4, wall (3, 0) gives
    // (3, 0, 7) and (0, 4, 7).
    for (std::size_t k = 0; k + 1 < aWalls.size(); k += 2) {
        const int a = corner(aWalls[k]), b = corner(aWalls[k + 1]);
        aFaces.Add(triangle(a, b, n + a));
        aFaces.Add(triangle(b, n + b, n + a));
    }

    // release hands the built mesh to the caller.
    return buildHostMesh(mudbox::Topology::typeTriangular, aPositions, aFaces).release();
}
