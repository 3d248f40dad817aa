// The cutting solid of ZaroDuv: a view curve's polygon, triangulated and extruded
// along the camera's view direction through the target's world box.
#include <array>
#include <memory>
#include <vector>

#include "common/hostmesh.h"
#include "ziderarez/triangulate.h"
#include "ziderarez/ziderarezwindow.h"

MeshInput ZideRarez::triangulateViewCurve(QList<mudbox::Vector> aPoints) {
    MeshInput cInput;
    cInput.reserved = 0;
    for (const mudbox::Vector& p : aPoints) cInput.vertices.Add(p);

    // The view plane is x, y; the ring is taken as drawn, without dropping points.
    std::vector<std::array<double, 2>> aRing;
    aRing.reserve(static_cast<std::size_t>(aPoints.size()));
    for (const mudbox::Vector& p : aPoints) aRing.push_back({{static_cast<double>(p.x), static_cast<double>(p.y)}});

    const std::vector<std::uint32_t> aIndices = triangulateRing(aRing);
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

mudbox::Mesh* ZideRarez::curveToMesh(QList<mudbox::Vector> aPoints, const mudbox::Geometry& cTarget) {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    const mudbox::Camera& cCamera = *pScene->ActiveCamera();
    const mudbox::Vector d = cCamera.Forward();

    mudbox::AxisAlignedBoundingBox cBox;
    if (const mudbox::Mesh* pLevel = cTarget.CurrentLevel())
        cBox = pLevel->BoundingBox().Transform(cTarget.Transformation()->ForwardMatrix());
    // A target without vertices has no box; its centre is then taken at the origin
    // (E = 0) rather than from infinite corners.
    mudbox::Vector vCenter, vSize;
    if (!cBox.IsEmpty()) {
        vCenter = (cBox.m_vStart + cBox.m_vEnd) * 0.5f;
        vSize = cBox.m_vEnd - cBox.m_vStart;
    }
    float fExtent = vSize.x;
    if (vSize.y > fExtent) fExtent = vSize.y;
    if (vSize.z > fExtent) fExtent = vSize.z;

    const float fDepth1 = cCamera.Project(vCenter + d * fExtent).z;
    const float fDepth2 = cCamera.Project(vCenter - d * fExtent).z;

    MeshInput cInput = triangulateViewCurve(aPoints);
    const int n = static_cast<int>(cInput.vertices.ItemCount());
    const int t = static_cast<int>(cInput.triangles.ItemCount());

    mudbox::Store<mudbox::Vector> aPositions("cutting solid positions");
    aPositions.Reserve(2 * static_cast<std::size_t>(n));
    for (const float fDepth : {fDepth1, fDepth2}) {
        for (int i = 0; i < n; ++i) {
            const mudbox::Vector& p = cInput.vertices[static_cast<std::size_t>(i)];
            aPositions.Add(cCamera.UnProject(mudbox::Vector(p.x / cCamera.ViewWidthFactor(), p.y, fDepth)));
        }
    }

    mudbox::Store<FaceCornerInfo> aFaces("cutting solid faces");
    aFaces.Reserve(2 * static_cast<std::size_t>(t) + 2 * static_cast<std::size_t>(n));
    for (const FaceCornerInfo& f : cInput.triangles) aFaces.Add(triangle(f.corners[0], f.corners[1], f.corners[2]));
    for (const FaceCornerInfo& f : cInput.triangles)
        aFaces.Add(triangle(f.corners[0] + n, f.corners[2] + n, f.corners[1] + n));
    for (int i = 0; i + 1 < n; ++i) {
        aFaces.Add(triangle(i, i + 1, n + i));
        aFaces.Add(triangle(i + 1, n + i + 1, n + i));
    }
    if (n > 0) {
        aFaces.Add(triangle(n - 1, 0, 2 * n - 1));
        aFaces.Add(triangle(0, n, 2 * n - 1));
    }

    return buildHostMesh(mudbox::Topology::typeTriangular, aPositions, aFaces).release();
}
