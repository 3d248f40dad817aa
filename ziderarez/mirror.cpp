/*
 * Reflects every vertex of a mesh across the camera's view axes through a centre point and
 * rebuilds the result as a triangle mesh: mirrorMesh maps each vertex through mirrorPoint, then
 * copies the first three corners of each face into the host mesh builder.
 */
#include "ziderarez/mirror.h"

#include <memory>

#include "common/facerecords.h"
#include "common/hostmesh.h"

mudbox::Vector mirrorPoint(mudbox::Vector vPoint, mudbox::Vector vCenter, mudbox::Vector vXAxis, mudbox::Vector vYAxis,
                           MirrorDirection eDirection) {
    const mudbox::Vector k = vCenter - vPoint;
    // sa and sb project the offset from the point to the centre onto each axis; for a unit axis,
    // adding twice that moves the point to the far side, e.g. x 1, centre x 3, axis (1,0,0): sa 2,
    // result x 5.
    const float sa = (k.x * vXAxis.x + k.y * vXAxis.y) + k.z * vXAxis.z;
    const float sb = (k.x * vYAxis.x + k.y * vYAxis.y) + k.z * vYAxis.z;
    switch (eDirection) {
    case MirrorX:
        return vPoint + vXAxis * (2.0f * sa);
    case MirrorY:
        return vPoint + vYAxis * (2.0f * sb);
    case MirrorXY:
        // Both terms come from the unreflected point.
        return vPoint + vXAxis * (2.0f * sa) + vYAxis * (2.0f * sb);
    }
    // Reached only for a direction outside the three cases, which leaves the point where it is.
    return vPoint;
}

mudbox::Mesh* mirrorMesh(const mudbox::Mesh& cSource, const mudbox::Camera& cCamera, mudbox::Vector vCenter,
                         MirrorDirection eDirection) {
    mudbox::Store<mudbox::Vector> aPositions("mirror image positions");
    aPositions.Reserve(cSource.VertexCount());
    for (unsigned int i = 0; i < cSource.VertexCount(); ++i)
        aPositions.Add(mirrorPoint(cSource.VertexPosition(i), vCenter, cCamera.XAxis(), cCamera.YAxis(), eDirection));

    // Faces keep their corner order: a single reflection turns the image inside out,
    // which the level-set conversion does not mind.
    mudbox::Store<FaceCornerInfo> aFaces("mirror image faces");
    aFaces.Reserve(cSource.FaceCount());
    for (unsigned int f = 0; f < cSource.FaceCount(); ++f) {
        FaceCornerInfo cFace{};
        for (unsigned int k = 0; k < 3; ++k) cFace.corners[k] = static_cast<std::int32_t>(cSource.FaceVertexIndex(f, k));
        aFaces.Add(cFace);
    }

    // release() passes ownership of the new mesh to the caller.
    return buildHostMesh(mudbox::Topology::typeTriangular, aPositions, aFaces).release();
}
