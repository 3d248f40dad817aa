/*
 * Runs the Curve Sweep tool window. The constructor builds the form through setUpToolWindow and
 * connects its widgets, most of which only keep the form consistent while it is edited. sweepCurve
 * works in a fixed order: it checks the selection and the copied control points, sizes the result
 * from counts alone and refuses it before allocating, then builds sweep points, tapers their
 * radii, builds the tube's vertices and faces and wraps them in a host geometry. Each store is
 * cleared once the next stage holds its data, and the geometry is handed to a SweepGeo operation.
 */
#include "curvesweep/curvesweep.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "common/errorbox.h"
#include "common/hostmesh.h"
#include "common/meshhelpers.h"
#include "common/messages.h"
#include "common/operationframe.h"
#include "common/toolwindow.h"
#include "common/vectorhelpers.h"
#include "curvesweep/sweepgeo.h"
#include "curvesweep/tubebuilder.h"
#include "ui_curvesweepform.h"

// Null until first shown. setUpToolWindow makes the dock delete itself on close and the destructor
// resets this, so the next showCurveSweep builds a fresh window.
CurveSweep* CurveSweep::sCurveSweep = nullptr;

void showCurveSweep() { showToolWindow(CurveSweep::sCurveSweep); }

namespace {

// Both stores grow in step, one position and one world normal per control point, so index i in
// each belongs to the same point.
void readControlPoints(const mudbox::MudboxCurve& cCurve, mudbox::Store<mudbox::Vector>& aPositions,
                       mudbox::Store<mudbox::Vector>& aNormals) {
    const unsigned int n = cCurve.ControlPointCount();
    aPositions.Reserve(n);
    aNormals.Reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        aPositions.Add(cCurve.ControlPointPosition(i));
        aNormals.Add(cCurve.ControlPointSurfacePoint(i).WorldNormal());
    }
}

// Bytes a sweep holds at its peak: the control points and their raw copy, the sweep
// points with their ring tangents and directions, the vertex and face lists, and the
// host mesh built from them with the scratch of its two post-build updates. With the
// shared host-mesh model the whole comes out about three quarters above the peak
// measured on long tubes.
std::uint64_t getSweepBytes(std::uint64_t iControl, std::uint64_t iPoints, const TubeSize& cSize) {
    // Per control point: two vectors (position and normal) and one raw SweepPoint. Per sweep
    // point: one SweepPoint and two vectors. Then the mesh lists and the host mesh, sized for the
    // quadric topology.
    return iControl * (2 * sizeof(mudbox::Vector) + sizeof(SweepPoint)) +
           iPoints * (sizeof(SweepPoint) + 2 * sizeof(mudbox::Vector)) +
           getMeshListBytes(cSize.vertices, cSize.faces) +
           getHostMeshBytes(cSize.vertices, cSize.faces, mudbox::Topology::typeQuadric);
}

// The four widgets of one taper stop row, gathered so that toggleTaperStop and getTaperStops
// handle rows 1..9 through one path.
struct StopRow {
    QCheckBox* on;
    QLabel* label;
    QSpinBox* position;
    QDoubleSpinBox* factor;
};

// Widgets of stop row k, 1..9.
StopRow getStopRow(const Ui_CurveSweepForm& ui, int k) {
// Each case pastes k into the form's widget names, so every row's widgets must follow this naming
// pattern.
#define ORVANTA_STOP_ROW(k)                                                                                  \
    case k:                                                                                                  \
        return StopRow{ui.chk_taper_stops_stop_##k##_on, ui.lbl_taper_stops_stop_##k,                       \
                       ui.spin_taper_stops_stop_##k##_position, ui.dspin_taper_stops_stop_##k##_factor};
    switch (k) {
        ORVANTA_STOP_ROW(1)
        ORVANTA_STOP_ROW(2)
        ORVANTA_STOP_ROW(3)
        ORVANTA_STOP_ROW(4)
        ORVANTA_STOP_ROW(5)
        ORVANTA_STOP_ROW(6)
        ORVANTA_STOP_ROW(7)
        ORVANTA_STOP_ROW(8)
        default:
        // The default label sits on case 9, so any k outside 1..8 returns row 9 and the function
        // always returns a row.
        ORVANTA_STOP_ROW(9)
    }
#undef ORVANTA_STOP_ROW
}

}  // namespace

// setUpToolWindow must run first, because it creates the widgets every connection below reaches
// through ui. Only the sweep button is guarded, so an exception from a sweep ends in an error box
// rather than reaching the event loop.
CurveSweep::CurveSweep(QWidget* pParent, Qt::WindowFlags eFlags) : QDockWidget(pParent, eFlags) {
    ui = new Ui_CurveSweepForm;
    setUpToolWindow(this, ui);

    connectGuarded(ui->btn_sweep, &QAbstractButton::clicked, this, [this] { sweepCurve(); });
    // Corrected on editingFinished rather than on each value change, so a value being typed is not
    // rewritten mid-entry.
    connect(ui->spin_sides, &QAbstractSpinBox::editingFinished, this, &CurveSweep::forceEvenSides);
    connect(ui->cbo_div_dist_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CurveSweep::toggleDivType);
    connect(ui->tbtn_taper_header, &ToggleButton::toggleChanged, this, &CurveSweep::toggleTaperGroup);
    connect(ui->sldr_div_density, &QAbstractSlider::valueChanged, this, &CurveSweep::setDensityLabel);
    connect(ui->chk_taper_stops_stop_1_on, &QAbstractButton::toggled, this, &CurveSweep::toggleTaperStop_1);
    connect(ui->chk_taper_stops_stop_2_on, &QAbstractButton::toggled, this, &CurveSweep::toggleTaperStop_2);
    connect(ui->chk_taper_stops_stop_3_on, &QAbstractButton::toggled, this, &CurveSweep::toggleTaperStop_3);
    connect(ui->chk_taper_stops_stop_4_on, &QAbstractButton::toggled, this, &CurveSweep::toggleTaperStop_4);
    connect(ui->chk_taper_stops_stop_5_on, &QAbstractButton::toggled, this, &CurveSweep::toggleTaperStop_5);
    connect(ui->chk_taper_stops_stop_6_on, &QAbstractButton::toggled, this, &CurveSweep::toggleTaperStop_6);
    connect(ui->chk_taper_stops_stop_7_on, &QAbstractButton::toggled, this, &CurveSweep::toggleTaperStop_7);
    connect(ui->chk_taper_stops_stop_8_on, &QAbstractButton::toggled, this, &CurveSweep::toggleTaperStop_8);
    connect(ui->chk_taper_stops_stop_9_on, &QAbstractButton::toggled, this, &CurveSweep::toggleTaperStop_9);
}

// The form object is created with plain new and owned by nothing else, so it is deleted here.
CurveSweep::~CurveSweep() {
    sCurveSweep = nullptr;
    delete ui;
}

// getEvenSides decides the value, and setValue runs only when that value differs from the current
// one.
void CurveSweep::forceEvenSides() {
    const int v = ui->spin_sides->value();
    const int iEven = getEvenSides(v);
    if (iEven != v) ui->spin_sides->setValue(iEven);
}

// Index 0 is the Even distribution, as in getDistribution. The density controls matter only there,
// so they are greyed out for any other choice.
void CurveSweep::toggleDivType() {
    const bool bEven = ui->cbo_div_dist_type->currentIndex() == 0;
    ui->lbl_div_density->setEnabled(bEven);
    ui->sldr_div_density->setEnabled(bEven);
    ui->lbl_div_density_value->setEnabled(bEven);
}

void CurveSweep::toggleTaperGroup() {
    if (ui->tbtn_taper_header->isToggleOn())
        ui->grp_taper->show();
    else
        ui->grp_taper->hide();
}

void CurveSweep::setDensityLabel() {
    ui->lbl_div_density_value->setText(QString::number(ui->sldr_div_density->value()));
}

// Reads the check box's current state rather than a signal argument, so the row follows the box
// whatever triggered the call.
void CurveSweep::toggleTaperStop(int k) {
    const StopRow row = getStopRow(*ui, k);
    const bool bOn = row.on->isChecked();
    row.label->setEnabled(bOn);
    row.position->setEnabled(bOn);
    row.factor->setEnabled(bOn);
}

// Argument-free slots for the nine toggled connections; each passes its own row number.
void CurveSweep::toggleTaperStop_1() { toggleTaperStop(1); }
void CurveSweep::toggleTaperStop_2() { toggleTaperStop(2); }
void CurveSweep::toggleTaperStop_3() { toggleTaperStop(3); }
void CurveSweep::toggleTaperStop_4() { toggleTaperStop(4); }
void CurveSweep::toggleTaperStop_5() { toggleTaperStop(5); }
void CurveSweep::toggleTaperStop_6() { toggleTaperStop(6); }
void CurveSweep::toggleTaperStop_7() { toggleTaperStop(7); }
void CurveSweep::toggleTaperStop_8() { toggleTaperStop(8); }
void CurveSweep::toggleTaperStop_9() { toggleTaperStop(9); }

SweepDistribution CurveSweep::getDistribution() const {
    return ui->cbo_div_dist_type->currentIndex() == 0 ? SweepDistribution::Even : SweepDistribution::CurvePoints;
}

// Curve Points ignores the density in getSweepPointCount, so 0 is passed there.
int CurveSweep::getDensity() const {
    return getDistribution() == SweepDistribution::Even ? ui->sldr_div_density->value() : 0;
}

// Reads the curve afresh and runs none of sweepCurve's checks; sweepCurve does its own reading
// after validating.
mudbox::Store<SweepPoint> CurveSweep::getSweepPoints(const mudbox::MudboxCurve* pCurve) {
    mudbox::Store<mudbox::Vector> aPositions("Vector"), aNormals("Vector");
    readControlPoints(*pCurve, aPositions, aNormals);
    return getSweepPointList(aPositions, aNormals, pCurve->IsClosed(), getDistribution(), getDensity());
}

// The nine rows go to getTaperStopList whole, in row order, with each on flag whether checked or
// not, framed by the first and last factors.
QVector<TaperStop> CurveSweep::getTaperStops() {
    const double dFirst = ui->dspin_taper_stops_stop_first_factor->value();
    TaperRow aRows[9];
    for (int k = 1; k <= 9; ++k) {
        const StopRow row = getStopRow(*ui, k);
        aRows[k - 1] = TaperRow{row.on->isChecked(), row.position->value(), row.factor->value()};
    }
    const double dLast = ui->dspin_taper_stops_stop_last_factor->value();
    return getTaperStopList(dFirst, aRows, dLast);
}

// The form's radius is narrowed from double to float once here, before setTaperedRadii gets it
// with the stops and the smoothing switch.
void CurveSweep::taperSweepPoints(mudbox::Store<SweepPoint>& aPoints) {
    const float fRadius = static_cast<float>(ui->dspin_radius->value());
    const QVector<TaperStop> aStops = getTaperStops();
    setTaperedRadii(aPoints, aStops, fRadius, ui->chk_taper_smooth_on->isChecked());
}

void CurveSweep::sweepCurve() {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    // The count check and the curve-kind check below show the same message, so the user sees no
    // difference between a wrong selection count and an unsuitable curve.
    if (pScene->SelectedCurveCount() != 1) {
        showErrorBox(msg::kSelectMeshCurve);
        return;
    }
    // dynamic_cast gives null for a selected curve of another class, which the next test turns
    // into the same error box.
    const auto* pCurve = dynamic_cast<const mudbox::MudboxCurve*>(pScene->SelectedCurve(0));
    if (!pCurve || pCurve->CurveKind() != mudbox::MudboxCurve::kindMesh || pCurve->ControlPointCount() == 0) {
        showErrorBox(msg::kSelectMeshCurve);
        return;
    }
    // Checked on the live curve, before anything is copied.
    for (unsigned int i = 0; i < pCurve->ControlPointCount(); ++i) {
        if (isZeroVector(pCurve->ControlPointSurfacePoint(i).WorldNormal())) {
            showErrorBox(msg::kCurveOffMesh);
            return;
        }
    }

    mudbox::Store<mudbox::Vector> aPositions("Vector"), aNormals("Vector");
    readControlPoints(*pCurve, aPositions, aNormals);
    // Every copied position and normal must be finite; the summed length can still overflow, which
    // is tested next.
    for (std::size_t i = 0; i < aPositions.ItemCount(); ++i) {
        if (!isFiniteVector(aPositions[i]) || !isFiniteVector(aNormals[i])) {
            showErrorBox(msg::kCurveNotFinite);
            return;
        }
    }
    const bool bClosed = pCurve->IsClosed();
    const float fLength = getCurveLength(aPositions, bClosed);
    if (!std::isfinite(fLength)) {
        showErrorBox(msg::kCurveTooLarge);
        return;
    }
    // A closed tube goes round a loop, which points on one line do not make.
    if (bClosed && !isOffOneLine(aPositions)) {
        showErrorBox(msg::kCurveTooShort);
        return;
    }

    // Read once and passed to both the count estimate and the actual walk, so the two use the same
    // settings.
    const SweepDistribution eDistribution = getDistribution();
    const int iDensity = getDensity();
    TubeSettings cSettings;
    cSettings.sides = ui->spin_sides->value();
    cSettings.capDivisions = ui->spin_cap_divisions->value();
    cSettings.rotationDegrees = ui->spin_rotation_offset->value();
    cSettings.surfaceOffset = static_cast<float>(ui->dspin_surface_offset->value());

    // The work is known from the counts alone: refuse it before any of it is done.
    const std::uint64_t iPoints =
        getSweepPointCount(aPositions.ItemCount(), fLength, bClosed, eDistribution, iDensity);
    // The index check runs before the byte estimate, and either failure ends in the same memory
    // refusal.
    const TubeSize cSize = getTubeSize(iPoints, bClosed, cSettings);
    if (!isTubeIndexable(cSize)) {
        refuseForMemory();
        return;
    }
    // A true return means the sweep was refused with its own message, so only false lets the sweep
    // go on.
    if (refuseUnlessMemoryAvailable(getSweepBytes(aPositions.ItemCount(), iPoints, cSize))) return;

    // For example, an Even sweep of a curve of length 0 comes back empty, and a Curve Points sweep
    // of one open control point holds one point; both stop at the check below. The control-point
    // copies are dropped at once to lower the peak.
    mudbox::Store<SweepPoint> aPoints = getSweepPointList(aPositions, aNormals, bClosed, eDistribution, iDensity);
    aPositions.Clear();
    aNormals.Clear();
    // A tube needs two rings apart from each other (this also ends a walk that a
    // curve without length could not finish).
    if (aPoints.ItemCount() < 2 || !(aPoints.Last().distance > 0.0f)) {
        showErrorBox(msg::kCurveTooShort);
        return;
    }
    // Radii are set only after that check, so tapering always gets at least two points.
    taperSweepPoints(aPoints);

    mudbox::Store<mudbox::Vector> aVertices("Vector");
    mudbox::Store<FaceCornerInfo> aFaces("FaceCornerInfo");
    if (!getTubeMesh(aPoints, bClosed, cSettings, aVertices, aFaces)) {
        refuseForMemory();  // more vertices than 32-bit corners can number
        return;
    }
    // The sweep points are released before the host mesh is built, leaving only vertices and faces
    // alongside it.
    aPoints.Clear();
    // Coordinates near the float limits can overflow on the way to the rings.
    for (const mudbox::Vector& v : aVertices) {
        if (!isFiniteVector(v)) {
            showErrorBox(msg::kCurveTooLarge);
            return;
        }
    }

    // From here the geometry stays owned by pGeometry on every path until release.
    ResultGeometry pGeometry = makeGeometryWithLevel(
        QString::fromUtf8(msg::kSweepResultName), buildHostMesh(mudbox::Topology::typeQuadric, aVertices, aFaces));
    aVertices.Clear();
    aFaces.Clear();
    // The pivot goes to the vertices' centre, whose sum can overflow where they cannot.
    if (pGeometry && !isFiniteVector(getWorldSpaceCenter(*pGeometry))) {
        showErrorBox(msg::kCurveTooLarge);
        return;
    }
    // The raw pointer is taken before release so the operation can record it. Ownership is given
    // up only when runOperation reports success. A null result reaches addToScene, which shows its
    // error box and returns false.
    mudbox::Geometry* pResult = pGeometry.get();
    if (runOperation<SweepGeo>([&](SweepGeo& op) { return op.addToScene(pResult); })) pGeometry.release();
}
