#include "ziderarez/ziderarez.h"

#include "ziderarez/ziderarezwindow.h"

// Placeholders until the window lands.
ZideRarez* ZideRarez::sZideRarez = nullptr;
ZideRarez::ZideRarez(QWidget* pParent, Qt::WindowFlags eFlags)
    : QDockWidget(pParent, eFlags), ui(nullptr), m_iRefObjectA(0), m_iRefObjectB(0) {}
ZideRarez::~ZideRarez() { sZideRarez = nullptr; }
void showZideRarez() {}
void ZideRarez::addRefObjectA() {}
void ZideRarez::addRefObjectB() {}
void ZideRarez::clearRefObjectA() {}
void ZideRarez::clearRefObjectB() {}
mudbox::Geometry* ZideRarez::refObjectA() const { return nullptr; }
mudbox::Geometry* ZideRarez::refObjectB() const { return nullptr; }
QString ZideRarez::resultName(const mudbox::Geometry&, const QString&) const { return QString(); }
void ZideRarez::doZoraZore() {}
double ZideRarez::getVoxelSize(int) { return 4.0; }
openvdb::FloatGrid::Ptr ZideRarez::geoToGrid(const mudbox::Geometry&, const openvdb::math::Transform&) { return nullptr; }
mudbox::Geometry* ZideRarez::gridToGeo(const openvdb::FloatGrid&, QString, mudbox::Vector&) { return nullptr; }
