/*
 * Builds the ZideRarez dock window, wires each button to its command through connectGuarded and
 * keeps objects A and B in two ReferenceSlot members. A static pointer to the window is handed by
 * showZideRarez to showToolWindow and is set back to null when the window is destroyed. Both slots
 * are filled through one shared helper that accepts only a closed object. Result names come from
 * the source's name and the "Replace Source Objects" box.
 */
#include "ziderarez/ziderarez.h"

#include <QCheckBox>

#include "common/errorbox.h"
#include "common/meshhelpers.h"
#include "common/messages.h"
#include "common/referenceslot.h"
#include "common/toolwindow.h"
#include "ui_ziderarezform.h"
#include "ziderarez/ziderarezwindow.h"

ZideRarez* ZideRarez::sZideRarez = nullptr;

void showZideRarez() { showToolWindow(ZideRarez::sZideRarez); }

ZideRarez::ZideRarez(QWidget* pParent, Qt::WindowFlags eFlags)
    : QDockWidget(pParent, eFlags), ui(new Ui_ZideRarezForm) {
    // Each slot is given the form label that shows its object, and msg::kNoObjectLabel for when
    // none is set.
    setUpToolWindow(this, ui);
    m_pRefObjectA = std::make_unique<ReferenceSlot>(ui->lbl_obj_A_name, msg::kNoObjectLabel);
    m_pRefObjectB = std::make_unique<ReferenceSlot>(ui->lbl_obj_B_name, msg::kNoObjectLabel);

    connectGuarded(ui->btn_zorazore, &QAbstractButton::clicked, this, [this] { doZoraZore(); });
    connectGuarded(ui->btn_zaroduv, &QAbstractButton::clicked, this, [this] { doZaroDuv(); });
    connectGuarded(ui->btn_add_obj_A, &QAbstractButton::clicked, this, [this] { addRefObjectA(); });
    connectGuarded(ui->btn_clear_obj_A, &QAbstractButton::clicked, this, [this] { clearRefObjectA(); });
    connectGuarded(ui->btn_add_obj_B, &QAbstractButton::clicked, this, [this] { addRefObjectB(); });
    connectGuarded(ui->btn_clear_obj_B, &QAbstractButton::clicked, this, [this] { clearRefObjectB(); });
    connectGuarded(ui->btn_bool_union, &QAbstractButton::clicked, this, [this] { doBoolean(BoolUnion); });
    connectGuarded(ui->btn_bool_difference, &QAbstractButton::clicked, this, [this] { doBoolean(BoolDifference); });
    connectGuarded(ui->btn_bool_intersection, &QAbstractButton::clicked, this,
                   [this] { doBoolean(BoolIntersection); });

    // Registers OpenVDB's grid types; only the first call does any work.
    openvdb::initialize();
}

ZideRarez::~ZideRarez() {
    // Objects A and B are forgotten with their slots.
    m_pRefObjectA.reset();
    m_pRefObjectB.reset();
    // Cleared here so showZideRarez is never handed the destroyed window.
    sZideRarez = nullptr;
    delete ui;
}

namespace {

// Chooses the single selected object for the slot when it is closed; otherwise an error box.
void addRefObject(ReferenceSlot& cSlot) {
    // With no single selected object the slot keeps what it held.
    const mudbox::Geometry* pGeometry = getSingleSelectedGeometry();
    if (!pGeometry) return;
    if (!isGeoClosed(*pGeometry)) {
        showErrorBox(msg::kGeometryNotClosed);
        return;
    }
    cSlot.set(*pGeometry);
}

}  // namespace

void ZideRarez::addRefObjectA() { addRefObject(*m_pRefObjectA); }
void ZideRarez::addRefObjectB() { addRefObject(*m_pRefObjectB); }
void ZideRarez::clearRefObjectA() { m_pRefObjectA->clear(); }
void ZideRarez::clearRefObjectB() { m_pRefObjectB->clear(); }
// The slot is resolved on every read, so an object deleted since it was chosen reads as null.
mudbox::Geometry* ZideRarez::refObjectA() const { return m_pRefObjectA->resolve(); }
mudbox::Geometry* ZideRarez::refObjectB() const { return m_pRefObjectB->resolve(); }

QString ZideRarez::resultName(const mudbox::Geometry& cSource, const QString& sSuffix) const {
    QString sName = cSource.Name(nullptr);
    // With the box off, source "Head" and suffix "-boolean" give "Head-boolean"; a later run on
    // "Head-boolean" keeps that name instead of adding the suffix twice. With the box on, the name
    // is "Head".
    if (!ui->chk_replace->isChecked() && sName.indexOf(sSuffix, 0, Qt::CaseSensitive) < 0) sName += sSuffix;
    return sName;
}
