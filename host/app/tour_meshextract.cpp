#include <QDoubleSpinBox>

#include <mudbox/builders.h>

#include "tour.h"

namespace {

namespace mb = mudbox::builders;

mudbox::Vector centroid(const mudbox::Mesh& cMesh, unsigned int f) {
    mudbox::Vector c;
    for (unsigned int k = 0; k < cMesh.SidesPerFace(); ++k) c += cMesh.VertexPosition(cMesh.FaceVertexIndex(f, k));
    return c / float(cMesh.SidesPerFace());
}

// Only the faces picked here should be extracted: clear what earlier steps left selected.
void clearFaceSelections(Tour& tour) {
    for (unsigned int i = 0; i < tour.scene()->GeometryCount(); ++i)
        if (mudbox::Mesh* pLevel = tour.scene()->Geometry(i)->CurrentLevel()) mb::ClearFaceSelection(*pLevel);
}

void extract(Tour& tour, double fThickness) {
    QWidget* w = tour.openWindow(QStringLiteral("Mesh Extract"), QStringLiteral("Mesh Extract"));
    tour.child<QDoubleSpinBox>(w, "dspin_thickness")->setValue(fThickness);
    tour.click(w, "btn_extract");
}

}  // namespace

// The MeshExtract steps of the tour.
void tourMeshExtract(Tour& tour) {
    const QString sMenu = QStringLiteral("Mesh Extract");
    clearFaceSelections(tour);

    mudbox::Geometry* pSphere = mb::AddGeometry(mb::SphereMesh(1.0f, 12, mb::Faces::Quads), "QuadSphere", {-4, 0, -4});
    mudbox::Mesh& cSphere = *pSphere->CurrentLevel();
    mb::SelectFaces(cSphere, [&](unsigned int f) { return centroid(cSphere, f).y > 0.6f; });
    tour.action(sMenu, QStringLiteral("Extract a cap of a quad sphere, thickness 0.1"), {QStringLiteral("QuadSphere")},
                [&] { extract(tour, 0.1); });
    mb::ClearFaceSelection(cSphere);

    mudbox::Geometry* pTorus =
        mb::AddGeometry(mb::TorusMesh(1.5f, 0.5f, 32, 16, mb::Faces::Triangles), "TriangleTorus", {0, 0, -4});
    mudbox::Mesh& cTorus = *pTorus->CurrentLevel();
    mb::SelectFaces(cTorus, [&](unsigned int f) { return centroid(cTorus, f).x > 0.6f; });
    tour.action(sMenu, QStringLiteral("Extract half of a triangle torus, thickness 0.05"), {QStringLiteral("TriangleTorus")},
                [&] { extract(tour, 0.05); });
    mb::ClearFaceSelection(cTorus);

    mudbox::Geometry* pLeft = mb::AddGeometry(mb::BoxMesh({1, 1, 1}, 4, mb::Faces::Quads), "BoxLeft", {3, 0, -4});
    mudbox::Geometry* pRight = mb::AddGeometry(mb::SphereMesh(0.6f, 8, mb::Faces::Quads), "SphereRight", {5, 0.5f, -4});
    mudbox::Mesh& cLeft = *pLeft->CurrentLevel();
    mudbox::Mesh& cRight = *pRight->CurrentLevel();
    mb::SelectFaces(cLeft, [&](unsigned int f) { return centroid(cLeft, f).y > 0.45f; });
    mb::SelectFaces(cRight, [&](unsigned int f) { return centroid(cRight, f).x < -0.2f; });
    tour.action(sMenu, QStringLiteral("Extract faces selected on two objects at once, thickness 0.2"),
                {QStringLiteral("BoxLeft"), QStringLiteral("SphereRight")}, [&] { extract(tour, 0.2); });
    mb::ClearFaceSelection(cLeft);
    mb::ClearFaceSelection(cRight);
}
