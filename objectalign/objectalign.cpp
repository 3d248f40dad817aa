#include "objectalign/objectalign.h"

#include <cmath>
#include <utility>

#include <mudbox/mudbox.h>

#include "common/errorbox.h"
#include "common/meshhelpers.h"
#include "common/toolwindow.h"
#include "common/vectorhelpers.h"
#include "ui_objectalignform.h"

ObjectAlign* ObjectAlign::sObjectAlign = nullptr;

void showObjectAlign() { showToolWindow(ObjectAlign::sObjectAlign); }

namespace {

const char* const kNoTarget = "Add an alignment target";

// The coordinates of vPoint that a snap on eAxis copies, all finite.
bool isFiniteOnAxis(const mudbox::Vector& vPoint, AlignType eAxis) {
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
    if (n > 0) return true;
    mudbox::Geometry* pActive = pScene->ActiveGeometry();
    if (!pActive) {
        showErrorBox(QStringLiteral("Please select an object to align."));
        return false;
    }
    aIds.Add(static_cast<int>(pActive->ID()));
    return true;
}

// Runs one AlignedGeo for the objects to move, then redraws and refreshes.
void snap(const mudbox::Vector& vPoint, AlignType eAxis) {
    mudbox::Store<int> aIds("unknown");
    if (!getObjectsToMove(aIds)) return;
    runOperation<AlignedGeo>(
        [&](AlignedGeo& op) { return op.alignToTarget(std::move(aIds), vPoint, eAxis); });
    mudbox::Kernel* pKernel = mudbox::TheKernel();
    pKernel->ViewPort()->Redraw(mudbox::ViewPort::rtNormal, 0.0f, 0.0f, 0.0f, 0.0f);
    pKernel->Interface()->RefreshUI();
}

}  // namespace

ObjectAlign::ObjectAlign(QWidget* pParent, Qt::WindowFlags eFlags)
    : QDockWidget(pParent, eFlags), ui(new Ui_ObjectAlignForm), refObjectId(0) {
    setUpToolWindow(this, ui);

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
    refObjectId = 0;
    sObjectAlign = nullptr;
    delete ui;
}

void ObjectAlign::addRefObject() {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    if (pScene->SelectedGeometryCount() != 1) {
        showErrorBox(QStringLiteral("Please select 1 object."));
        return;
    }
    mudbox::Geometry* pTarget = pScene->SelectedGeometry(0);
    refObjectId = pTarget->ID();
    ui->lbl_align_target_name->setEnabled(true);
    ui->lbl_align_target_name->setText(pTarget->Name(nullptr));
}

void ObjectAlign::clearRefObject() {
    ui->lbl_align_target_name->setText(QString::fromLatin1(kNoTarget));
    ui->lbl_align_target_name->setEnabled(false);
    refObjectId = 0;
}

mudbox::Geometry* ObjectAlign::refObject() {
    if (!refObjectId) return nullptr;
    if (mudbox::Geometry* pGeometry = getSceneGeometry(refObjectId)) return pGeometry;
    clearRefObject();
    return nullptr;
}

void ObjectAlign::alignToTarget(AlignType eAxis) {
    mudbox::Geometry* pTarget = refObject();
    if (!pTarget) {
        showErrorBox(QStringLiteral("Please add an alignment target."));
        return;
    }
    const mudbox::Vector vTarget = pTarget->Transformation()->Position();
    if (!isFiniteOnAxis(vTarget, eAxis)) {
        showErrorBox(QStringLiteral("The alignment target has an invalid position."));
        return;
    }
    snap(vTarget, eAxis);
}

void ObjectAlign::alignToOrigin(AlignType eAxis) { snap(mudbox::Vector(0.0f, 0.0f, 0.0f), eAxis); }
