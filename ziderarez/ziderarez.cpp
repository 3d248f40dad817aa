#include "ziderarez/ziderarez.h"

#include <QLabel>

#include "common/errorbox.h"
#include "common/meshhelpers.h"
#include "common/toolwindow.h"
#include "ui_ziderarezform.h"
#include "ziderarez/ziderarezwindow.h"

ZideRarez* ZideRarez::sZideRarez = nullptr;

void showZideRarez() { showToolWindow(ZideRarez::sZideRarez); }

ZideRarez::ZideRarez(QWidget* pParent, Qt::WindowFlags eFlags)
    : QDockWidget(pParent, eFlags), ui(new Ui_ZideRarezForm), m_iRefObjectA(0), m_iRefObjectB(0) {
    setUpToolWindow(this, ui);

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
    m_iRefObjectA = 0;
    m_iRefObjectB = 0;
    sZideRarez = nullptr;
    delete ui;
}

void ZideRarez::addRefObjectA() { addRefObject(m_iRefObjectA, ui->lbl_obj_A_name); }
void ZideRarez::addRefObjectB() { addRefObject(m_iRefObjectB, ui->lbl_obj_B_name); }
void ZideRarez::clearRefObjectA() { clearRefObject(m_iRefObjectA, ui->lbl_obj_A_name); }
void ZideRarez::clearRefObjectB() { clearRefObject(m_iRefObjectB, ui->lbl_obj_B_name); }
mudbox::Geometry* ZideRarez::refObjectA() const { return resolveRefObject(m_iRefObjectA, ui->lbl_obj_A_name); }
mudbox::Geometry* ZideRarez::refObjectB() const { return resolveRefObject(m_iRefObjectB, ui->lbl_obj_B_name); }

void ZideRarez::addRefObject(unsigned int& iID, QLabel* pLabel) {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    if (pScene->SelectedGeometryCount() != 1) {
        showErrorBox(QStringLiteral("Please select 1 object."));
        return;
    }
    if (!isGeoClosed(*pScene->SelectedGeometry(0))) {
        showErrorBox(QStringLiteral("Geometry must be closed to process."));
        return;
    }
    mudbox::Geometry* pGeometry = pScene->SelectedGeometry(0);
    iID = pGeometry->ID();
    pLabel->setEnabled(true);
    pLabel->setText(pGeometry->Name(nullptr));
}

void ZideRarez::clearRefObject(unsigned int& iID, QLabel* pLabel) const {
    pLabel->setText(QStringLiteral("Add an object"));
    pLabel->setEnabled(false);
    iID = 0;
}

mudbox::Geometry* ZideRarez::resolveRefObject(unsigned int& iID, QLabel* pLabel) const {
    if (!iID) return nullptr;
    if (mudbox::Geometry* pGeometry = getSceneGeometry(iID)) return pGeometry;
    clearRefObject(iID, pLabel);
    return nullptr;
}

QString ZideRarez::resultName(const mudbox::Geometry& cSource, const QString& sSuffix) const {
    QString sName = cSource.Name(nullptr);
    if (!ui->chk_replace->isChecked() && sName.indexOf(sSuffix, 0, Qt::CaseSensitive) < 0) sName += sSuffix;
    return sName;
}
