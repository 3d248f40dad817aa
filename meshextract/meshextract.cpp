#include "meshextract/meshextract.h"

#include <QAbstractButton>
#include <vector>

#include "common/errorbox.h"
#include "common/hostmesh.h"
#include "common/meshhelpers.h"
#include "common/operationframe.h"
#include "common/toolwindow.h"
#include "meshextract/extractedgeo.h"
#include "meshextract/facemap.h"
#include "meshextract/shell.h"
#include "ui_meshextractform.h"

MeshExtract* MeshExtract::sMeshExtract = nullptr;

namespace {

const char* const kNoResultObject = "The extracted object could not be created.";

mudbox::Scene* scene() { return mudbox::TheKernel()->Scene(); }

// A host mesh from plain lists, with its post-build updates done; null after an error
// box when the host makes no mesh.
std::unique_ptr<mudbox::Mesh> buildMesh(const MeshLists& cLists, bool bQuads) {
    std::unique_ptr<mudbox::Mesh> pMesh = buildHostMesh(
        bQuads ? mudbox::Topology::typeQuadric : mudbox::Topology::typeTriangular, cLists.positions, cLists.faces);
    if (!pMesh) showErrorBox(QString::fromLatin1(kNoResultObject));
    return pMesh;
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
        for (std::size_t k = 0; k < aTaken.ItemCount(); ++k) {
            aPatches[k].geometryIndex = aTaken[k];
            readSelection(*pScene->Geometry(static_cast<unsigned int>(aTaken[k]))->CurrentLevel(), iSides, aPatches[k]);
        }
        mudbox::Store<VertexMapInfo> aVertexMap("extract vertex map");
        mapSelectedFaces(aPatches, iSides, aVertexMap, cSurface.faces);

        cSurface.positions.Reserve(aVertexMap.ItemCount());
        for (const VertexMapInfo& e : aVertexMap) {
            const mudbox::Geometry* pGeometry = pScene->Geometry(static_cast<unsigned int>(e.geometryIndex));
            const mudbox::Vector p = pGeometry->CurrentLevel()->VertexPosition(static_cast<unsigned int>(e.vertexIndex));
            cSurface.positions.Add(pGeometry->Transformation()->LocalToWorld(p, 1.0f));
        }
    }
    return buildMesh(cSurface, bQuads);
}

std::unique_ptr<mudbox::Mesh> MeshExtract::thickenMesh(mudbox::Mesh* pMesh, float fThickness) {
    MeshLists cShell;
    const bool bQuads = pMesh->Type() == mudbox::Topology::typeQuadric;
    {
        ShellSource cSource;
        cSource.quads = bQuads;
        if (!bQuads) cSource.edges = getEdgeTable(pMesh);

        const unsigned int iVertices = pMesh->VertexCount(), iFaces = pMesh->FaceCount();
        const unsigned int iSides = bQuads ? 4u : 3u;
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
