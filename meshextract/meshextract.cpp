#include "meshextract/meshextract.h"

#include <QAbstractButton>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/errorbox.h"
#include "common/hostmesh.h"
#include "common/memorybudget.h"
#include "common/meshhelpers.h"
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

const char* const kNoResultObject = "The extracted object could not be created.";
const char* const kCornerOutside = "A selected face uses a vertex that its mesh does not have.";
const char* const kNoArea = "The selected faces have no area to thicken.";
const char* const kInvalidPosition = "The selected faces have vertices at invalid positions.";
const char* const kShellOutOfRange = "The shell would reach beyond the coordinates a mesh can hold.";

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

// Bytes of a host mesh of V vertices and F faces: positions, flags and normals;
// corners, neighbours and flags; and what its post-build updates work in, about four
// words a corner.
std::uint64_t hostMeshBytes(std::uint64_t V, std::uint64_t F, unsigned int iSides) {
    return V * (sizeof(mudbox::Vector) + 1 + sizeof(mudbox::PackedNormal)) + F * (2 * 4 * iSides + 1) +
           F * iSides * 16;
}

// Bytes of a mesh as plain lists.
std::uint64_t listBytes(std::uint64_t V, std::uint64_t F) {
    return V * sizeof(mudbox::Vector) + F * sizeof(FaceCornerInfo);
}

// Bytes the thickening of a surface of V vertices and F faces needs at least: its
// source lists (normals, and per side an edge record, a neighbour or a slot of the
// set of directed edges) and a shell without walls, as lists and as a host mesh.
// Walls add to that only along the border; their host mesh is weighed once they are
// known.
std::uint64_t shellBytes(std::uint64_t V, std::uint64_t F, unsigned int iSides) {
    return listBytes(V, F) + V * sizeof(mudbox::PackedNormal) + F * iSides * (sizeof(EdgeMapInfo) + 16) +
           listBytes(2 * V, 2 * F) + hostMeshBytes(2 * V, 2 * F, iSides);
}

// False, after the memory message, when the work does not fit.
bool checkMemory(std::uint64_t iBytes) {
    if (isMemoryAvailable(iBytes)) return true;
    showErrorBox(getMemoryMessage());
    return false;
}

mudbox::Scene* scene() { return mudbox::TheKernel()->Scene(); }

// A host mesh from plain lists, with its post-build updates done; null after an error
// box when the host makes no mesh.
std::unique_ptr<mudbox::Mesh> buildMesh(const MeshLists& cLists, bool bQuads) {
    std::unique_ptr<mudbox::Mesh> pMesh = buildHostMesh(
        bQuads ? mudbox::Topology::typeQuadric : mudbox::Topology::typeTriangular, cLists.positions, cLists.faces);
    if (!pMesh) showErrorBox(QString::fromLatin1(kNoResultObject));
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
        showErrorBox(QStringLiteral("There are no objects in the scene."));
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
        showErrorBox(QStringLiteral("Please select some faces to extract."));
        return nullptr;
    }
    if (iQuadLevels > 0 && iTriangleLevels > 0) {
        showErrorBox(QStringLiteral("Selection must be all quads or all triangles."));
        return nullptr;
    }
    const bool bQuads = iQuadLevels > 0;
    const unsigned int iSides = bQuads ? 4u : 3u;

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
            showErrorBox(getMemoryMessage());
            return nullptr;
        }

        mudbox::Store<VertexMapInfo> aVertexMap("extract vertex map");
        if (!mapSelectedFaces(aPatches, iSides, aVertexMap, cSurface.faces)) {
            showErrorBox(QString::fromLatin1(kCornerOutside));
            return nullptr;
        }
        aPatches.clear();
        // A quad with a repeated corner is the host's triangle; a face of fewer than
        // three distinct corners has no area and is left out.
        mergeRepeatedCorners(cSurface.faces, iSides);
        if (cSurface.faces.IsEmpty()) {
            showErrorBox(QString::fromLatin1(kNoArea));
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
        if (!checkMemory(hostMeshBytes(V, F, iSides) + shellBytes(V, F, iSides))) return nullptr;

        cSurface.positions.Reserve(aVertexMap.ItemCount());
        for (const VertexMapInfo& e : aVertexMap) {
            const mudbox::Geometry* pGeometry = pScene->Geometry(static_cast<unsigned int>(e.geometryIndex));
            const mudbox::Vector p = pGeometry->CurrentLevel()->VertexPosition(static_cast<unsigned int>(e.vertexIndex));
            const mudbox::Vector w = pGeometry->Transformation()->LocalToWorld(p, 1.0f);
            if (!isFiniteVector(w)) {
                showErrorBox(QString::fromLatin1(kInvalidPosition));
                return nullptr;
            }
            cSurface.positions.Add(w);
        }
    }
    std::unique_ptr<mudbox::Mesh> pSurface = buildMesh(cSurface, bQuads);
    if (pSurface && !hasThickness(*pSurface)) {
        showErrorBox(QString::fromLatin1(kNoArea));
        return nullptr;
    }
    return pSurface;
}

std::unique_ptr<mudbox::Mesh> MeshExtract::thickenMesh(mudbox::Mesh* pMesh, float fThickness) {
    MeshLists cShell;
    const bool bQuads = pMesh->Type() == mudbox::Topology::typeQuadric;
    const unsigned int iSides = bQuads ? 4u : 3u;
    if (!fitsIndices(pMesh->VertexCount(), pMesh->FaceCount(), iSides)) {
        showErrorBox(getMemoryMessage());
        return nullptr;
    }
    if (!checkMemory(shellBytes(pMesh->VertexCount(), pMesh->FaceCount(), iSides))) return nullptr;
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
            showErrorBox(QString::fromLatin1(kShellOutOfRange));
            return nullptr;
        }
    if (!checkMemory(hostMeshBytes(cShell.positions.ItemCount(), cShell.faces.ItemCount(), iSides))) return nullptr;
    return buildMesh(cShell, bQuads);
}

void MeshExtract::extractMesh() {
    const float fThickness = static_cast<float>(ui->dspin_thickness->value());

    std::unique_ptr<mudbox::Mesh> pSurface = duplicateSelectedFaces();
    if (!pSurface) return;
    std::unique_ptr<mudbox::Mesh> pShell = thickenMesh(pSurface.get(), fThickness);
    pSurface.reset();  // served only as the thickening's input
    if (!pShell) return;

    ResultGeometry pGeometry = makeGeometryWithLevel(QStringLiteral("ExtractedMesh"), std::move(pShell));
    if (!pGeometry) {
        showErrorBox(QString::fromLatin1(kNoResultObject));
        return;
    }
    mudbox::Geometry* pResult = pGeometry.get();
    if (runOperation<ExtractedGeo>([pResult](ExtractedGeo& cOp) { return cOp.addToScene(pResult); }))
        pGeometry.release();  // the scene holds it now
}
