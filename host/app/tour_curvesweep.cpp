/*
 * Drives the Curve Sweep window over one quad sphere. An S-shaped open curve is laid on the sphere
 * and swept five times with different form settings; then a closed loop is laid on it and swept
 * once. Each sweep reopens the window, so no setting carries over from the step before, and
 * tour.action records what each press added. Curve points are built slightly off the surface and
 * snapped down onto it by the builders.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <cmath>
#include <functional>

#include <mudbox/builders.h>

#include "tour.h"

namespace {

namespace mb = mudbox::builders;

// Shared by the builder call and by above(), so the curve points stay tied to the sphere's real
// place and size.
const mudbox::Vector kCentre(0.0f, 0.0f, -90.0f);
const float kSphereRadius = 40.0f;

// A point of the sphere's surface (direction d from its centre), a little above it so
// that the curve snaps down onto the faces.
mudbox::Vector above(mudbox::Vector d) { return kCentre + d.Normalized() * (kSphereRadius * 1.05f); }

// Every sweep starts from a fresh window (the form's defaults); fSet changes what the
// step is about, then "Sweep Curve" is pressed.
void sweep(Tour& tour, const std::function<void(QWidget*)>& fSet) {
    const QString sTitle = QStringLiteral("Curve Sweep");
    QWidget* w = tour.openWindow(sTitle, sTitle);
    // Closing the window and then flushing deferred deletions lets any deleteLater queued for it
    // run before the menu entry is triggered again.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = tour.openWindow(sTitle, sTitle);
    // fSet may be empty; the first step then sweeps with the untouched defaults.
    if (fSet) fSet(w);
    tour.click(w, "btn_sweep");
}

// Three stops between a thin start and a pointed end, with the Tapering section open.
void taper(Tour& tour, QWidget* w, bool bSmooth) {
    // The header is clicked before any field is set, so the Tapering section is open first.
    tour.click(w, "tbtn_taper_header");
    tour.child<QDoubleSpinBox>(w, "dspin_radius")->setValue(6.0);
    // The linear and Catmull-Rom steps differ only in this box, so their two results compare the
    // same stops.
    tour.child<QCheckBox>(w, "chk_taper_smooth_on")->setChecked(bSmooth);
    // Only stops 2, 5 and 8 are switched on, at rising positions 25, 55 and 80; the stops in
    // between keep the form's defaults. The factors run 0.4, 1.6, 0.7, 1.3 and then 0.1 from the
    // first stop to the last.
    tour.child<QDoubleSpinBox>(w, "dspin_taper_stops_stop_first_factor")->setValue(0.4);
    tour.child<QCheckBox>(w, "chk_taper_stops_stop_2_on")->setChecked(true);
    tour.child<QSpinBox>(w, "spin_taper_stops_stop_2_position")->setValue(25);
    tour.child<QDoubleSpinBox>(w, "dspin_taper_stops_stop_2_factor")->setValue(1.6);
    tour.child<QCheckBox>(w, "chk_taper_stops_stop_5_on")->setChecked(true);
    tour.child<QSpinBox>(w, "spin_taper_stops_stop_5_position")->setValue(55);
    tour.child<QDoubleSpinBox>(w, "dspin_taper_stops_stop_5_factor")->setValue(0.7);
    tour.child<QCheckBox>(w, "chk_taper_stops_stop_8_on")->setChecked(true);
    tour.child<QSpinBox>(w, "spin_taper_stops_stop_8_position")->setValue(80);
    tour.child<QDoubleSpinBox>(w, "dspin_taper_stops_stop_8_factor")->setValue(1.3);
    tour.child<QDoubleSpinBox>(w, "dspin_taper_stops_stop_last_factor")->setValue(0.1);
}

}  // namespace

// The CurveSweep steps of the tour.
void tourCurveSweep(Tour& tour) {
    const QString sMenu = QStringLiteral("Curve Sweep");
    const QString sSphere = QStringLiteral("SweepSphere");
    // 16 divisions per cube edge, all quads, placed at kCentre. The sphere is added once, and
    // every step sweeps curves that lie on it.
    mudbox::Geometry* pSphere = mb::AddGeometry(mb::SphereMesh(kSphereRadius, 16, mb::Faces::Quads), sSphere, kCentre);

    // An S-shaped open curve over the top of the sphere.
    QList<mudbox::Vector> aOpen;
    for (int i = 0; i <= 14; ++i) {
        // t runs from -1 to 1 in steps of 1/7, both ends included: 15 points.
        const float t = -1.0f + 2.0f * static_cast<float>(i) / 14.0f;
        // For i = 7, t = 0 and the direction is (0, 1, 0), so the point is (0, 42, -90). That is 2
        // above the sphere's top, since above() scales to 1.05 × 40. The y component of 1 keeps
        // every point over the upper half, while x swings one way and z wiggles three times as
        // fast.
        aOpen << above(mudbox::Vector(std::sin(1.1f * t), 1.0f, 0.45f * std::sin(3.0f * t)));
    }
    // Open curve (false). The builders select it alone, and the five steps below reuse it.
    mb::AddCurveOnGeometry(*pSphere, aOpen, false);

    // The source list names the sphere the curves rest on.
    tour.action(sMenu, QStringLiteral("Sweep an open curve over a sphere, defaults"), {sSphere},
                [&] { sweep(tour, nullptr); });
    tour.action(sMenu, QStringLiteral("Sweep it tapered by three stops, linear"), {sSphere},
                [&] { sweep(tour, [&](QWidget* w) { taper(tour, w, false); }); });
    tour.action(sMenu, QStringLiteral("Sweep it tapered by the same stops, Catmull-Rom smoothed"), {sSphere},
                [&] { sweep(tour, [&](QWidget* w) { taper(tour, w, true); }); });
    tour.action(sMenu, QStringLiteral("Sweep it with four sides, radius 5, three cap divisions"), {sSphere}, [&] {
        sweep(tour, [&](QWidget* w) {
            tour.child<QSpinBox>(w, "spin_sides")->setValue(4);
            tour.child<QDoubleSpinBox>(w, "dspin_radius")->setValue(5.0);
            tour.child<QSpinBox>(w, "spin_cap_divisions")->setValue(3);
        });
    });
    tour.action(sMenu, QStringLiteral("Sweep it turned 45 degrees and lifted 8 off the surface, six sides"), {sSphere},
                [&] {
                    sweep(tour, [&](QWidget* w) {
                        tour.child<QSpinBox>(w, "spin_sides")->setValue(6);
                        tour.child<QDoubleSpinBox>(w, "dspin_radius")->setValue(4.0);
                        tour.child<QSpinBox>(w, "spin_rotation_offset")->setValue(45);
                        // Rotation 45 and surface offset 8 are the two fields this step is about;
                        // the sides and radius only make the turn visible.
                        tour.child<QDoubleSpinBox>(w, "dspin_surface_offset")->setValue(8.0);
                    });
                });

    // A closed loop round the sphere at 40 degrees of latitude.
    QList<mudbox::Vector> aLoop;
    const float fLatitude = 0.6981317f;
    for (int i = 0; i < 18; ++i) {
        // Points are 20 degrees apart. The true flag passed below closes the loop back to point 0,
        // with no repeated point.
        const float a = 6.2831853f * static_cast<float>(i) / 18.0f;
        // This direction is already unit length, since cos²(lat)(cos² a + sin² a) + sin²(lat) = 1,
        // so above() puts each point 42 from the centre.
        aLoop << above(mudbox::Vector(std::cos(fLatitude) * std::cos(a), std::sin(fLatitude),
                                      std::cos(fLatitude) * std::sin(a)));
    }
    // Adding the loop selects it alone, so it replaces the S curve as the selection for the last
    // step.
    mb::AddCurveOnGeometry(*pSphere, aLoop, true);
    tour.action(sMenu, QStringLiteral("Sweep a closed curve round a sphere, radius 3, at its control points"), {sSphere},
                [&] {
                    sweep(tour, [&](QWidget* w) {
                        tour.child<QDoubleSpinBox>(w, "dspin_radius")->setValue(3.0);
                        // Index 1 picks the division distance type by its place in the combo list,
                        // so reordering the items changes this step.
                        tour.child<QComboBox>(w, "cbo_div_dist_type")->setCurrentIndex(1);
                    });
                });
}
