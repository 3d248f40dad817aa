/*
 * Read-only queries over a host geometry's current level and the scene: corner counts, closedness,
 * a flat table of directed face sides, a world-space centroid, and scene membership and lookup by
 * id. Each call reads the host's data afresh and keeps nothing between calls; the scene lookups
 * cost time linear in the scene's geometry count.
 */
#include "common/meshhelpers.h"

unsigned int getCornerCount(mudbox::Topology::FaceType eType) {
    // Any type other than quads, not only triangles, is treated as having three corners.
    return eType == mudbox::Topology::typeQuadric ? 4u : 3u;
}

bool isGeoClosed(const mudbox::Geometry& cGeometry) {
    // A geometry without a level has no faces, so nothing of it is open.
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    if (!pMesh) return true;
    const unsigned int iFaces = pMesh->FaceCount();
    // The quad adjacency query is used for four-cornered meshes and the triangle query for all
    // others, matching getCornerCount.
    if (getCornerCount(pMesh->Type()) == 4) {
        for (unsigned int f = 0; f < iFaces; ++f)
            for (unsigned int s = 0; s < 4; ++s)
                if (pMesh->QuadAdjacency(f, s) < 0) return false;
    } else {
        for (unsigned int f = 0; f < iFaces; ++f)
            for (unsigned int s = 0; s < 3; ++s)
                if (pMesh->TriangleAdjacency(f, s) < 0) return false;
    }
    return true;
}

mudbox::Store<EdgeMapInfo> getEdgeTable(mudbox::Mesh* pMesh) {
    mudbox::Store<EdgeMapInfo> aEdges("edgeTable");
    if (!pMesh) return aEdges;
    const unsigned int iFaces = pMesh->FaceCount();
    const unsigned int iSides = getCornerCount(pMesh->Type());
    for (unsigned int f = 0; f < iFaces; ++f) {
        std::int32_t aCorners[4];
        // Corners are copied first so that each side can pair a corner with the next one without
        // asking the host twice.
        for (unsigned int c = 0; c < iSides; ++c) aCorners[c] = static_cast<std::int32_t>(pMesh->FaceVertexIndex(f, c));
        for (unsigned int e = 0; e < iSides; ++e) {
            EdgeMapInfo cEdge;
            cEdge.faceIndex = static_cast<std::int32_t>(f);
            cEdge.edgeIndex = static_cast<std::int32_t>(e);
            cEdge.startVertex = aCorners[e];
            // The modulo wraps the last side back to the first corner: the quad 5,6,7,8 gives 5→6,
            // 6→7, 7→8 and 8→5.
            cEdge.endVertex = aCorners[(e + 1) % iSides];
            aEdges.Add(cEdge);
        }
    }
    return aEdges;
}

mudbox::Vector getWorldSpaceCenter(const mudbox::Geometry& cGeometry) {
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    // Read before the empty check, so the transformation must exist even for a geometry without a
    // level.
    const mudbox::Matrix mWorld = cGeometry.Transformation()->ForwardMatrix();
    const unsigned int iVertices = pMesh ? pMesh->VertexCount() : 0u;
    if (iVertices == 0) return mudbox::Vector(0.0f, 0.0f, 0.0f);

    const float(*m)[4] = mWorld.m;
    float fSumX = 0.0f, fSumY = 0.0f, fSumZ = 0.0f;
    for (unsigned int i = 0; i < iVertices; ++i) {
        const mudbox::Vector p = pMesh->VertexPosition(i);
        // Each term treats the point as a row vector times the matrix, with the translation held
        // in row 3. With an identity matrix and translation (1,0,0), the point (2,3,4) becomes
        // (3,3,4).
        fSumX += p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
        fSumY += p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
        fSumZ += p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    }
    // Float sums can lose precision on meshes with very many vertices; the result depends on
    // vertex order.
    const float fCount = static_cast<float>(iVertices);
    return mudbox::Vector(fSumX / fCount, fSumY / fCount, fSumZ / fCount);
}

// Both look-ups walk the scene's geometry list, the one way the host offers to tell
// what is in the scene.
bool isInScene(const mudbox::Geometry* pGeometry) {
    // Handles null first, so callers may pass the result of addedGeometry() unchecked.
    if (!pGeometry) return false;
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    const unsigned int n = pScene->GeometryCount();
    for (unsigned int i = 0; i < n; ++i)
        if (pScene->Geometry(i) == pGeometry) return true;
    return false;
}

mudbox::Geometry* getSceneGeometry(unsigned int iID) {
    // An id of 0 is never looked up, so a stored null reference never matches a geometry.
    if (!iID) return nullptr;
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    const unsigned int n = pScene->GeometryCount();
    for (unsigned int i = 0; i < n; ++i) {
        mudbox::Geometry* pGeometry = pScene->Geometry(i);
        // When two geometries share an id, the earlier one in the scene list wins.
        if (pGeometry->ID() == iID) return pGeometry;
    }
    return nullptr;
}
