/*
 * Runs the combining and cutting steps through the ZideRarez window, which stays open and keeps
 * its settings between actions. Three cube-and-ball pairs go through union, difference and
 * intersection. Four spheres are each cut by a star lasso drawn as a view curve, one per mirror
 * choice. Last, a torus is split by a view curve over its right side. Sources are placed 100 apart
 * in separate rows, so they stand clear of one another.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <cmath>

#include <mudbox/builders.h>

#include "tour.h"

namespace {

// A lasso as a hand would draw it around a point: a five-pointed star of world points
// in the plane z = zCentre, seen by the scene's camera.
QList<mudbox::Vector> starAround(const mudbox::Vector& c, float fRadius) {
    QList<mudbox::Vector> a;
    for (int i = 0; i < 10; ++i) {
        const float t = 3.14159265f * static_cast<float>(i) / 5.0f + 0.3f;
        // There are ten points, 36 degrees apart and turned by 0.3 radians, alternating between
        // radius fRadius and 0.45 × fRadius. So i = 0 lands at angle 0.3 on the outer radius, and
        // i = 1 lands near 0.93 on the inner one.
        const float r = i % 2 ? 0.45f * fRadius : fRadius;
        a << c + mudbox::Vector(r * std::cos(t), r * std::sin(t), 0.0f);
    }
    return a;
}

// Frames an object the way a user would before drawing: the camera looks down -z at it.
void lookAt(const mudbox::Vector& c) {
    // The eye sits 100 along +z from c, with up +y. View curves are read through this camera, so
    // it must be set before the curve is added.
    mudbox::TheKernel()->Scene()->ActiveCamera()->LookAt(c + mudbox::Vector(0.0f, 0.0f, 100.0f), c,
                                                          mudbox::Vector(0.0f, 1.0f, 0.0f));
}

}  // namespace

// The VozeZori and ZaroDuv steps of the tour: union, difference and intersection of a
// cube and a ball that overlap; a cut with each mirror choice; a split. Sources stay in
// the scene, set aside, so every result carries its suffix.
void tourZideRarezCuts(Tour& tour) {
    namespace builders = mudbox::builders;
    using mudbox::Vector;
    const QString sMenu = QStringLiteral("ZideRarez");
    QWidget* pWindow = tour.openWindow(sMenu, QStringLiteral("ZideRarez"));
    if (!pWindow) tour.fail(QStringLiteral("the ZideRarez window did not open"));
    // tourZideRarez leaves the density at 1, so the value is set here rather than inherited.
    tour.child<QSpinBox>(pWindow, "spin_density")->setValue(4);  // voxel size 1
    // tourZideRarez's last ZoraZore step leaves Replace checked. Unchecking it keeps every source
    // in the scene.
    tour.child<QCheckBox>(pWindow, "chk_replace")->setChecked(false);
    QComboBox* pMirror = tour.child<QComboBox>(pWindow, "cbo_zaroduv_mirror");
    QCheckBox* pSplit = tour.child<QCheckBox>(pWindow, "chk_zaroduv_split");

    struct Combination {
        const char* sButton;
        QString sLabel;
    };
    const Combination aCombinations[] = {
        {"btn_bool_union", QStringLiteral("Union")},
        {"btn_bool_difference", QStringLiteral("Difference")},
        {"btn_bool_intersection", QStringLiteral("Intersection")},
    };
    float fX = -100.0f;
    for (const Combination& c : aCombinations) {
        // The operation's label is in both names, so each pair has names of its own for the source
        // list.
        const QString sCube = QStringLiteral("Cube %1").arg(c.sLabel);
        const QString sBall = QStringLiteral("Ball %1").arg(c.sLabel);
        mudbox::Geometry* pCube = builders::AddGeometry(
            builders::BoxMesh(Vector(30.0f, 30.0f, 30.0f), 4, builders::Faces::Quads), sCube, Vector(fX, -120.0f, 0.0f));
        // The ball's centre is offset (14, 14, 8) from the cube's, which is inside the cube. The
        // two overlap, so union, difference and intersection each give a different shape.
        mudbox::Geometry* pBall = builders::AddGeometry(builders::SphereMesh(18.0f, 10, builders::Faces::Quads), sBall,
                                                        Vector(fX + 14.0f, -106.0f, 8.0f));
        tour.action(sMenu, QStringLiteral("VozeZori %1 of A and B").arg(c.sLabel), {sCube, sBall}, [&] {
            // A and B are registered again inside each action because every pair is new. The
            // operation button is pressed last.
            tour.select({pCube});
            tour.click(pWindow, "btn_add_obj_A");
            tour.select({pBall});
            tour.click(pWindow, "btn_add_obj_B");
            tour.click(pWindow, c.sButton);
        });
        fX += 100.0f;
    }

    fX = -150.0f;
    // Each text must match an item of the mirror combo, because findText looks it up by text.
    for (const QString& sChoice : {QStringLiteral("None"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("XY")}) {
        const QString sName = QStringLiteral("Melon %1").arg(sChoice);
        const Vector vCentre(fX, -240.0f, 0.0f);
        mudbox::Geometry* pMelon =
            builders::AddGeometry(builders::SphereMesh(25.0f, 12, builders::Faces::Quads), sName, vCentre);
        tour.action(sMenu, QStringLiteral("ZaroDuv with a star-shaped view curve, mirror %1").arg(sChoice), {sName},
                    [&] {
                        tour.select({pMelon});
                        lookAt(vCentre);
                        // The star's centre is offset (14, 12) from the melon's in the view plane,
                        // about 18.4 away. Its tip at angle 0.3 lands about 30.8 from the melon's
                        // centre, past the radius of 25, so the lasso crosses the sphere's
                        // outline.
                        builders::AddViewCurve(starAround(vCentre + Vector(14.0f, 12.0f, 0.0f), 13.0f), true);
                        pMirror->setCurrentIndex(pMirror->findText(sChoice));
                        // Split is switched off on each melon, so only the last step uses it.
                        pSplit->setChecked(false);
                        tour.click(pWindow, "btn_zaroduv");
                    });
        fX += 100.0f;
    }

    const Vector vCentre(0.0f, -360.0f, 0.0f);
    mudbox::Geometry* pLoaf = builders::AddGeometry(builders::TorusMesh(24.0f, 10.0f, 48, 16, builders::Faces::Quads),
                                                    QStringLiteral("Loaf"), vCentre);
    tour.action(sMenu, QStringLiteral("ZaroDuv Split Only with a view curve across the right side"),
                {QStringLiteral("Loaf")}, [&] {
                    tour.select({pLoaf});
                    lookAt(vCentre);
                    // The four corners span x from 10 to 45 and y from -45 to 45 around the
                    // centre. The fifth point, at x = 18, turns the closed curve back inward, so
                    // the whole curve stays right of x = 10.
                    builders::AddViewCurve({vCentre + Vector(10.0f, -45.0f, 0.0f), vCentre + Vector(45.0f, -45.0f, 0.0f),
                                            vCentre + Vector(45.0f, 45.0f, 0.0f), vCentre + Vector(10.0f, 45.0f, 0.0f),
                                            vCentre + Vector(18.0f, 0.0f, 0.0f)},
                                           true);
                    // Mirror goes back to None, since the melon loop left it at XY.
                    pMirror->setCurrentIndex(pMirror->findText(QStringLiteral("None")));
                    pSplit->setChecked(true);
                    tour.click(pWindow, "btn_zaroduv");
                });
    // Split is unchecked afterwards, so the window is left with it off.
    pSplit->setChecked(false);
}
