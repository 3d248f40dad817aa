// Builders for tests and the tour: primitive meshes, geometries, selections, curves.
// Every mesh they return has had both post-build updates.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "mudbox/mudbox.h"

namespace mudbox {
namespace builders {

enum class Faces { Quads, Triangles };

// A mesh from plain lists; each face lists 3 (triangles) or 4 (quads) vertex indices.
SubdivisionLevel* MeshFromLists(const std::vector<Vector>& aPositions,
                                const std::vector<std::vector<unsigned int>>& aFaces, Faces eFaces);

// Closed primitives centred on the origin, faces wound counter-clockwise seen from
// outside (positive signed volume). Triangles split each quad in two.
SubdivisionLevel* BoxMesh(const Vector& vSize, int iDivisions, Faces eFaces);
// A cube subdivided iDivisions times per edge and pushed onto the sphere: all quads.
SubdivisionLevel* SphereMesh(float fRadius, int iDivisions, Faces eFaces);
SubdivisionLevel* TorusMesh(float fMajor, float fMinor, int iSegments, int iSides, Faces eFaces);
// Open: a flat grid in the xz plane, normal +y.
SubdivisionLevel* GridMesh(float fWidth, float fDepth, int iCellsX, int iCellsZ, Faces eFaces);
// A copy without the faces for which bDrop returns true (unused vertices kept).
SubdivisionLevel* WithoutFaces(const Mesh& cMesh, const std::function<bool(unsigned int)>& bDrop);

// A named geometry with the mesh as its only, current level, placed at vPosition.
// Not in the scene.
Geometry* MakeGeometry(SubdivisionLevel* pLevel, const QString& sName, const Vector& vPosition = Vector());
// The same, added to the kernel's scene.
Geometry* AddGeometry(SubdivisionLevel* pLevel, const QString& sName, const Vector& vPosition = Vector());

// Sets the selection flag of the faces for which bSelect is true and of their vertices.
void SelectFaces(Mesh& cMesh, const std::function<bool(unsigned int)>& bSelect);
// Selection flags of every face and vertex cleared.
void ClearFaceSelection(Mesh& cMesh);

// A curve on a mesh (kind 0) through world points with the given normals (a zero
// normal marks a point off the mesh). Added to the scene and selected alone.
MudboxCurve* AddMeshCurve(const QList<Vector>& aPoints, const QList<Vector>& aNormals, bool bClosed);
// A curve on a geometry: each point moves to the nearest point of the geometry's
// surface (world space) and takes the surface normal there. Added and selected alone.
MudboxCurve* AddCurveOnGeometry(const Geometry& cGeometry, const QList<Vector>& aPoints, bool bClosed);
// A view curve (kind 1) through world points as the scene's camera sees them. Added
// and selected alone.
MudboxCurve* AddViewCurve(const QList<Vector>& aWorldPoints, bool bClosed);

// Checks used by tests and the tour.
double SignedVolume(const Mesh& cMesh, const Matrix& mWorld = Matrix());
// Every side has exactly one neighbour that runs the edge the other way.
bool IsClosedAndConsistent(const Mesh& cMesh);

}  // namespace builders
}  // namespace mudbox
