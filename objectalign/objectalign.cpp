/*
 * The ObjectAlign window's behaviour. The constructor wires "+" and "-" to a ReferenceSlot that
 * holds the alignment target, and wires eight snap buttons, each carrying its AlignType, to
 * alignToTarget or alignToOrigin. Both paths end in snap. snap gathers the node ids of the
 * selected geometries (or of the active one), runs one AlignedGeo through runOperation, then
 * redraws the viewport and refreshes the interface. alignToTarget first checks that a target
 * exists and that the coordinates it would copy are finite.
 */
#include "objectalign/objectalign.h"

#include <cmath>
#include <utility>

#include <mudbox/mudbox.h>

#include "common/errorbox.h"
#include "common/messages.h"
#include "common/toolwindow.h"
#include "common/vectorhelpers.h"
#include "ui_objectalignform.h"

// The pointer handed to showToolWindow; the destructor sets it back to null.
ObjectAlign* ObjectAlign::sObjectAlign = nullptr;

void showObjectAlign() { showToolWindow(ObjectAlign::sObjectAlign); }

namespace {

// The coordinates of vPoint that a snap on eAxis copies, all finite.
bool isFiniteOnAxis(const mudbox::Vector& vPoint, AlignType eAxis) {
    // Only the coordinates the snap copies are checked, so a target whose z is NaN still serves an
    // X snap. The default branch covers AlignXYZ and any other value, as getAlignedPosition does.
    switch (eAxis) {
        case AlignX: return std::isfinite(vPoint.x);
        case AlignY: return std::isfinite(vPoint.y);
        case AlignZ: return std::isfinite(vPoint.z);
        default: return isFiniteVector(vPoint);
    }
}

// Node ids of the selected geometries, or of the active one when nothing is selected.
// False, after an error box, when there is neither.
bool getObjectsToMove(mudbox::Store<int>& aIds) {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    const unsigned int n = pScene->SelectedGeometryCount();
    for (unsigned int i = 0; i < n; ++i) aIds.Add(static_cast<int>(pScene->SelectedGeometry(i)->ID()));
    // Selected geometries win: the active geometry is used only when nothing is selected. aIds is
    // appended to, not cleared, so callers pass it empty.
    if (n > 0) return true;
    mudbox::Geometry* pActive = pScene->ActiveGeometry();
    if (!pActive) {
        showErrorBox(msg::kSelectObjectToAlign);
        return false;
    }
    aIds.Add(static_cast<int>(pActive->ID()));
    return true;
}

// Runs one AlignedGeo for the objects to move, then redraws and refreshes.
void snap(const mudbox::Vector& vPoint, AlignType eAxis) {
    mudbox::Store<int> aIds("unknown");
    if (!getObjectsToMove(aIds)) return;
    // The result is ignored because alignToTarget shows its own error box when no id matches a
    // scene geometry; the redraw and refresh below run either way.
    runOperation<AlignedGeo>(
        [&](AlignedGeo& op) { return op.alignToTarget(std::move(aIds), vPoint, eAxis); });
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    pKernel->ViewPort()->Redraw(mudbox::ViewPort::rtNormal, 0.0f, 0.0f, 0.0f, 0.0f);
    pKernel->Interface()->RefreshUI();
}

}  // namespace

ObjectAlign::ObjectAlign(QWidget* pParent, Qt::WindowFlags eFlags)
    : QDockWidget(pParent, eFlags), ui(new Ui_ObjectAlignForm) {
    setUpToolWindow(this, ui);
    refObject = std::make_unique<ReferenceSlot>(ui->lbl_align_target_name, msg::kNoAlignTargetLabel);

    connectGuarded(ui->btn_add_align_target, &QAbstractButton::clicked, this, [this] { addRefObject(); });
    connectGuarded(ui->btn_clear_align_target, &QAbstractButton::clicked, this, [this] { clearRefObject(); });
    const std::pair<QPushButton*, AlignType> aTargetButtons[] = {
        {ui->btn_align_target_X, AlignX},
        {ui->btn_align_target_Y, AlignY},
        {ui->btn_align_target_Z, AlignZ},
        {ui->btn_align_target_XYZ, AlignXYZ},
    };
    for (const auto& b : aTargetButtons) {
        const AlignType eAxis = b.second;
        // eAxis is copied into each lambda because b and the array die when the constructor
        // returns, while the connection lives on.
        connectGuarded(b.first, &QAbstractButton::clicked, this, [this, eAxis] { alignToTarget(eAxis); });
    }
    const std::pair<QPushButton*, AlignType> aOriginButtons[] = {
        {ui->btn_align_origin_X, AlignX},
        {ui->btn_align_origin_Y, AlignY},
        {ui->btn_align_origin_Z, AlignZ},
        {ui->btn_align_origin_XYZ, AlignXYZ},
    };
    for (const auto& b : aOriginButtons) {
        const AlignType eAxis = b.second;
        connectGuarded(b.first, &QAbstractButton::clicked, this, [this, eAxis] { alignToOrigin(eAxis); });
    }
}

ObjectAlign::~ObjectAlign() {
    // Clearing the static pointer keeps showObjectAlign from reaching a destroyed window;
    // refObject is released by its unique_ptr after this body.
    sObjectAlign = nullptr;
    delete ui;
}

void ObjectAlign::addRefObject() {
    // When no single geometry is returned, the current target is kept unchanged.
    if (const mudbox::Geometry* pTarget = getSingleSelectedGeometry()) refObject->set(*pTarget);
}

void ObjectAlign::clearRefObject() { refObject->clear(); }

void ObjectAlign::alignToTarget(AlignType eAxis) {
    mudbox::Geometry* pTarget = refObject->resolve();
    if (!pTarget) {
        showErrorBox(msg::kAddAlignTarget);
        return;
    }
    // The snap point is the target's transform position, read at click time, so moving the target
    // changes later snaps.
    const mudbox::Vector vTarget = pTarget->Transformation()->Position();
    if (!isFiniteOnAxis(vTarget, eAxis)) {
        showErrorBox(msg::kAlignTargetNotFinite);
        return;
    }
    snap(vTarget, eAxis);
}

// The origin is finite on every axis, so no check is needed here.
void ObjectAlign::alignToOrigin(AlignType eAxis) { snap(mudbox::Vector(0.0f, 0.0f, 0.0f), eAxis); }
