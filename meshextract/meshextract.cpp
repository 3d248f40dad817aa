#include "meshextract/meshextract.h"

#include <QAbstractButton>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/errorbox.h"
#include "common/hostmesh.h"
#include "common/meshhelpers.h"
#include "common/messages.h"
#include "common/operationframe.h"
#include "common/toolwindow.h"
#include "common/vectorhelpers.h"
#include "meshextract/extractedgeo.h"
#include "meshextract/facemap.h"
#include "meshextract/fansplit.h"
#include "meshextract/shell.h"
#include "ui_meshextractform.h"

MeshExtract* MeshExtract::sMeshExtract = nullptr;

namespace {

// Faces of the shell of F faces of iSides sides at most: both copies and a wall (two
// triangles for a triangle side) on every side.
std::uint64_t maxShellFaces(std::uint64_t F, unsigned int iSides) { return 2 * F + (iSides == 4 ? 4 : 6) * F; }

// Whether a surface of V vertices and F faces and its shell can be indexed: the
// shell's 2V vertices as signed 32-bit corners, its corners by unsigned 32-bit
// offsets.
bool fitsIndices(std::uint64_t V, std::uint64_t F, unsigned int iSides) {
    return 2 * V <= std::uint64_t(std::numeric_limits<std::int32_t>::max()) &&
           maxShellFaces(F, iSides) * iSides <= std::uint64_t(std::numeric_limits<std::uint32_t>::max());
}

// Bytes the thickening of a surface of V vertices and F faces needs at least: its
// source lists (normals, and per side an edge record, a neighbour or a slot of the
// set of directed edges) and a shell without walls, as lists and as a host mesh.
// Walls add to that only along the border; their host mesh is weighed once they are
// known.
std::uint64_t shellBytes(std::uint64_t V, std::uint64_t F, mudbox::Topology::FaceType eType) {
    return getMeshListBytes(V, F) + V * sizeof(mudbox::PackedNormal) +
           F * getCornerCount(eType) * (sizeof(EdgeMapInfo) + 16) + getMeshListBytes(2 * V, 2 * F) +
           getHostMeshBytes(2 * V, 2 * F, eType);
}

mudbox::Topology::FaceType faceType(bool bQuads) {
    return bQuads ? mudbox::Topology::typeQuadric : mudbox::Topology::typeTriangular;
}

mudbox::Scene* scene() { return mudbox::TheKernel()->Scene(); }

// A host mesh from plain lists, with its post-build updates done; null after an error
// box when the host makes no mesh.
std::unique_ptr<mudbox::Mesh> buildMesh(const MeshLists& cLists, bool bQuads) {
    std::unique_ptr<mudbox::Mesh> pMesh = buildHostMesh(faceType(bQuads), cLists.positions, cLists.faces);
    if (!pMesh) showErrorBox(msg::kNoResultObject);
    return pMesh;
}

// Whether some vertex has a normal to move along: faces that all lie on one point, or
// cover each other back to back, give none, and their shell would be flat.
bool hasThickness(const mudbox::Mesh& cSurface) {
    const unsigned int iVertices = cSurface.VertexCount();
    for (unsigned int i = 0; i < iVertices; ++i) {
        const mudbox::PackedNormal n = cSurface.VertexPackedNormal(i);
        if (n.x != 0 || n.y != 0 || n.z != 0) return true;
    }
    return false;
}

// The selection flags and selected faces of one geometry's current level.
void readSelection(const mudbox::Mesh& cLevel, unsigned int iSides, SelectedFacePatch& cPatch) {
    const unsigned int iVertices = cLevel.VertexCount();
    cPatch.vertexSelected.SetItemCount(iVertices);
    for (unsigned int j = 0; j < iVertices; ++j) cPatch.vertexSelected[j] = cLevel.IsVertexSelected(j) ? 1 : 0;

    cPatch.faces.Reserve(cLevel.SelectedFaceCount());
    const unsigned int iFaces = cLevel.FaceCount();
    for (unsigned int f = 0; f < iFaces; ++f) {
        if (!cLevel.IsFaceSelected(f)) continue;
        FaceCornerInfo cFace;
        cFace.corners[3] = -1;
        for (unsigned int c = 0; c < iSides; ++c)
            cFace.corners[c] = static_cast<std::int32_t>(cLevel.FaceVertexIndex(f, c));
        cPatch.faces.Add(cFace);
    }
}

}  // namespace

MeshExtract::MeshExtract(QWidget* pParent, Qt::WindowFlags eFlags)
    : QDockWidget(pParent, eFlags), ui(new Ui_MeshExtractForm) {
    setUpToolWindow(this, ui);
    connectGuarded(ui->btn_extract, &QAbstractButton::clicked, this, [this] { extractMesh(); });
}

MeshExtract::~MeshExtract() {
    sMeshExtract = nullptr;
    delete ui;
}

void showMeshExtract() { showToolWindow(MeshExtract::sMeshExtract); }

std::unique_ptr<mudbox::Mesh> MeshExtract::duplicateSelectedFaces() {
    mudbox::Scene* pScene = scene();
    const unsigned int iGeometries = pScene->GeometryCount();
    if (iGeometries == 0) {
        showErrorBox(msg::kNoObjects);
        return nullptr;
    }

    mudbox::Store<std::int32_t> aTaken("extract taken geometries");
    int iQuadLevels = 0, iTriangleLevels = 0;
    for (unsigned int i = 0; i < iGeometries; ++i) {
        // A geometry without a level has nothing selected.
        const mudbox::Mesh* pLevel = pScene->Geometry(i)->CurrentLevel();
        if (!pLevel || pLevel->SelectedFaceCount() == 0) continue;
        aTaken.Add(static_cast<std::int32_t>(i));
        ++(pLevel->Type() == mudbox::Topology::typeQuadric ? iQuadLevels : iTriangleLevels);
    }
    if (aTaken.IsEmpty()) {
        showErrorBox(msg::kSelectFaces);
        return nullptr;
    }
    if (iQuadLevels > 0 && iTriangleLevels > 0) {
        showErrorBox(msg::kMixedFaceTypes);
        return nullptr;
    }
    const bool bQuads = iQuadLevels > 0;
    const mudbox::Topology::FaceType eType = faceType(bQuads);
    const unsigned int iSides = getCornerCount(eType);

    MeshLists cSurface;
    {
        std::vector<SelectedFacePatch> aPatches(aTaken.ItemCount());
        std::uint64_t iMostVertices = 0, iFaces = 0;
        for (std::size_t k = 0; k < aTaken.ItemCount(); ++k) {
            aPatches[k].geometryIndex = aTaken[k];
            readSelection(*pScene->Geometry(static_cast<unsigned int>(aTaken[k]))->CurrentLevel(), iSides, aPatches[k]);
            for (std::uint8_t b : aPatches[k].vertexSelected) iMostVertices += b;
            iFaces += aPatches[k].faces.ItemCount();
        }
        // Corners off the flags and extra fans add at most one vertex per corner.
        iMostVertices += iSides * iFaces;
        if (!fitsIndices(iMostVertices, iFaces, iSides)) {
            refuseForMemory();
            return nullptr;
        }

        mudbox::Store<VertexMapInfo> aVertexMap("extract vertex map");
        if (!mapSelectedFaces(aPatches, iSides, aVertexMap, cSurface.faces)) {
            showErrorBox(msg::kCornerOutside);
            return nullptr;
        }
        aPatches.clear();
        // A quad with a repeated corner is the host's triangle; a face of fewer than
        // three distinct corners has no area and is left out.
        mergeRepeatedCorners(cSurface.faces, iSides);
        if (cSurface.faces.IsEmpty()) {
            showErrorBox(msg::kNoArea);
            return nullptr;
        }
        // Faces that meet only at a vertex, or along an edge that more than two faces
        // share, would make the shell pinch there: each fan gets a vertex of its own.
        {
            mudbox::Store<std::int32_t> aCopiedFrom("extract fan copies");
            splitVertexFans(cSurface.faces, iSides, aVertexMap.ItemCount(), aCopiedFrom);
            aVertexMap.Reserve(aVertexMap.ItemCount() + aCopiedFrom.ItemCount());
            for (std::int32_t i : aCopiedFrom) aVertexMap.Add(aVertexMap[static_cast<std::size_t>(i)]);
        }
        const std::uint64_t V = aVertexMap.ItemCount(), F = cSurface.faces.ItemCount();
        if (refuseUnlessMemoryAvailable(getHostMeshBytes(V, F, eType) + shellBytes(V, F, eType))) return nullptr;

        cSurface.positions.Reserve(aVertexMap.ItemCount());
        for (const VertexMapInfo& e : aVertexMap) {
            const mudbox::Geometry* pGeometry = pScene->Geometry(static_cast<unsigned int>(e.geometryIndex));
            const mudbox::Vector p = pGeometry->CurrentLevel()->VertexPosition(static_cast<unsigned int>(e.vertexIndex));
            const mudbox::Vector w = pGeometry->Transformation()->LocalToWorld(p, 1.0f);
            if (!isFiniteVector(w)) {
                showErrorBox(msg::kFacesNotFinite);
                return nullptr;
            }
            cSurface.positions.Add(w);
        }
    }
    std::unique_ptr<mudbox::Mesh> pSurface = buildMesh(cSurface, bQuads);
    if (pSurface && !hasThickness(*pSurface)) {
        showErrorBox(msg::kNoArea);
        return nullptr;
    }
    return pSurface;
}

std::unique_ptr<mudbox::Mesh> MeshExtract::thickenMesh(mudbox::Mesh* pMesh, float fThickness) {
    MeshLists cShell;
    const unsigned int iSides = getCornerCount(pMesh->Type());
    const bool bQuads = iSides == 4;
    const mudbox::Topology::FaceType eType = faceType(bQuads);
    if (!fitsIndices(pMesh->VertexCount(), pMesh->FaceCount(), iSides)) {
        refuseForMemory();
        return nullptr;
    }
    if (refuseUnlessMemoryAvailable(shellBytes(pMesh->VertexCount(), pMesh->FaceCount(), eType))) return nullptr;
    {
        ShellSource cSource;
        cSource.quads = bQuads;
        if (!bQuads) cSource.edges = getEdgeTable(pMesh);

        const unsigned int iVertices = pMesh->VertexCount(), iFaces = pMesh->FaceCount();
        cSource.mesh.positions.Reserve(iVertices);
        cSource.normals.Reserve(iVertices);
        for (unsigned int i = 0; i < iVertices; ++i) {
            cSource.mesh.positions.Add(pMesh->VertexPosition(i));
            cSource.normals.Add(pMesh->VertexPackedNormal(i));
        }
        cSource.mesh.faces.Reserve(iFaces);
        if (bQuads) cSource.neighbours.Reserve(4 * static_cast<std::size_t>(iFaces));
        for (unsigned int f = 0; f < iFaces; ++f) {
            FaceCornerInfo cFace;
            cFace.corners[3] = -1;
            for (unsigned int c = 0; c < iSides; ++c) cFace.corners[c] = static_cast<std::int32_t>(pMesh->FaceVertexIndex(f, c));
            cSource.mesh.faces.Add(cFace);
            if (bQuads)
                for (unsigned int k = 0; k < 4; ++k) cSource.neighbours.Add(pMesh->QuadAdjacency(f, k));
        }
        thickenShell(cSource, fThickness, cShell);
    }
    for (const mudbox::Vector& p : cShell.positions)
        if (!isFiniteVector(p)) {
            showErrorBox(msg::kShellOutOfRange);
            return nullptr;
        }
    if (refuseUnlessMemoryAvailable(getHostMeshBytes(cShell.positions.ItemCount(), cShell.faces.ItemCount(), eType)))
        return nullptr;
    return buildMesh(cShell, bQuads);
}

void MeshExtract::extractMesh() {
    const float fThickness = static_cast<float>(ui->dspin_thickness->value());

    std::unique_ptr<mudbox::Mesh> pSurface = duplicateSelectedFaces();
    if (!pSurface) return;
    std::unique_ptr<mudbox::Mesh> pShell = thickenMesh(pSurface.get(), fThickness);
    pSurface.reset();  // served only as the thickening's input
    if (!pShell) return;

    ResultGeometry pGeometry = makeGeometryWithLevel(QString::fromUtf8(msg::kExtractResultName), std::move(pShell));
    if (!pGeometry) {
        showErrorBox(msg::kNoResultObject);
        return;
    }
    mudbox::Geometry* pResult = pGeometry.get();
    if (runOperation<ExtractedGeo>([pResult](ExtractedGeo& cOp) { return cOp.addToScene(pResult); }))
        pGeometry.release();  // the scene holds it now
}
