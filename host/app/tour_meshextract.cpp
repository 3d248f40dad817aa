/*
 * Picks faces on starter objects by where their centres lie, then extracts them with the Mesh
 * Extract window at three thicknesses. Before each step, face selections are cleared on every
 * scene geometry, so only that step's faces are picked. Then the thickness is set and Extract is
 * pressed.
 */
#include <QDoubleSpinBox>

#include <mudbox/builders.h>

#include "tour.h"

namespace {

namespace mb = mudbox::builders;

mudbox::Vector centroid(const mudbox::Mesh& cMesh, unsigned int f) {
    mudbox::Vector c;
    // Sums the face's corner positions and divides by SidesPerFace (3 or 4). A quad with corners
    // at y = 4, 4, 6, 6 has centre y = 5, so the Sphere test below (y > 5) would not take it.
    for (unsigned int k = 0; k < cMesh.SidesPerFace(); ++k) c += cMesh.VertexPosition(cMesh.FaceVertexIndex(f, k));
    return c / float(cMesh.SidesPerFace());
}

// The current level of a starter object.
mudbox::Mesh& level(Tour& tour, const QString& sName) {
    mudbox::Geometry* g = tour.geometry(sName);
    // Stops the tour here rather than dereferencing a null geometry or level.
    if (!g || !g->CurrentLevel()) tour.fail(QStringLiteral("no object %1 to select faces on").arg(sName));
    return *g->CurrentLevel();
}

// Selects the faces whose centres (in the object's own space) pass the test.
void selectFaces(mudbox::Mesh& cMesh, const std::function<bool(const mudbox::Vector&)>& bTake) {
    mb::SelectFaces(cMesh, [&](unsigned int f) { return bTake(centroid(cMesh, f)); });
}

// Only the faces a step picks are extracted: nothing stays selected after it.
void clearFaceSelections(Tour& tour) {
    // Walks every geometry in the scene, including results of earlier steps, not only the starter
    // objects.
    for (unsigned int i = 0; i < tour.scene()->GeometryCount(); ++i)
        if (mudbox::Mesh* pLevel = tour.scene()->Geometry(i)->CurrentLevel()) mb::ClearFaceSelection(*pLevel);
}

void extract(Tour& tour, double fThickness) {
    QWidget* w = tour.openWindow(QStringLiteral("Mesh Extract"), QStringLiteral("Mesh Extract"));
    // Set before each press, so no step relies on a thickness an earlier step left.
    tour.child<QDoubleSpinBox>(w, "dspin_thickness")->setValue(fThickness);
    tour.click(w, "btn_extract");
}

}  // namespace

// The MeshExtract steps of the tour, on the starter scene.
void tourMeshExtract(Tour& tour) {
    const QString sMenu = QStringLiteral("Mesh Extract");

    clearFaceSelections(tour);
    selectFaces(level(tour, QStringLiteral("Sphere")), [](const mudbox::Vector& c) { return c.y > 5.0f; });
    tour.action(sMenu, QStringLiteral("Extract the top cap of the quad sphere, thickness 1"), {QStringLiteral("Sphere")},
                [&] { extract(tour, 1.0); });

    clearFaceSelections(tour);
    selectFaces(level(tour, QStringLiteral("TriBall")), [](const mudbox::Vector& c) { return c.x > 4.0f; });
    tour.action(sMenu, QStringLiteral("Extract a side patch of the triangle ball, thickness 0.5"),
                {QStringLiteral("TriBall")}, [&] { extract(tour, 0.5); });

    clearFaceSelections(tour);
    selectFaces(level(tour, QStringLiteral("Box")), [](const mudbox::Vector& c) { return c.y > 7.9f; });
    // Both selections are made before the single press, and both objects are listed as sources.
    selectFaces(level(tour, QStringLiteral("Torus")), [](const mudbox::Vector& c) { return c.y > 1.5f; });
    tour.action(sMenu, QStringLiteral("Extract faces selected on two objects at once, thickness 2"),
                {QStringLiteral("Box"), QStringLiteral("Torus")}, [&] { extract(tour, 2.0); });
    // Leaves no faces selected after the last extraction.
    clearFaceSelections(tour);
}
