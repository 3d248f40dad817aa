// The ZideRarez tool window and the voxel commands it runs.
#pragma once

#include <QDockWidget>
#include <QList>
#include <QString>
#include <memory>

#include <openvdb/openvdb.h>

#include <mudbox/mudbox.h>

#include "ziderarez/cuttingsolid.h"
#include "ziderarez/levelset.h"
#include "ziderarez/levelsetcsg.h"
#include "ziderarez/mirror.h"

class ReferenceSlot;
class Ui_ZideRarezForm;

class ZideRarez : public QDockWidget {
    Q_OBJECT

public:
    ZideRarez(QWidget* pParent, Qt::WindowFlags eFlags);
    ~ZideRarez() override;

    static ZideRarez* sZideRarez;

    // Commands (button handlers).
    void doZoraZore();
    void doZaroDuv();
    void doBoolean(BoolType eType);
    void addRefObjectA();
    void addRefObjectB();
    void clearRefObjectA();
    void clearRefObjectB();

    // The window's names for the conversions, the cutting solid and the mirror images,
    // which use no window state: levelset.h, cuttingsolid.h, mirror.h.
    static double getVoxelSize(int iDensityLevel) { return ::getVoxelSize(iDensityLevel); }
    static openvdb::FloatGrid::Ptr geoToGrid(const mudbox::Geometry& cGeometry,
                                             const openvdb::math::Transform& cTransform) {
        return ::geoToGrid(cGeometry, cTransform);
    }
    static mudbox::Geometry* gridToGeo(const openvdb::FloatGrid& cGrid, QString sName, mudbox::Vector& vCentroid) {
        return ::gridToGeo(cGrid, sName, vCentroid);
    }
    static MeshInput triangulateViewCurve(QList<mudbox::Vector> aPoints) { return ::triangulateViewCurve(aPoints); }
    static mudbox::Mesh* curveToMesh(QList<mudbox::Vector> aPoints, const mudbox::Geometry& cTarget) {
        return ::curveToMesh(aPoints, cTarget);
    }
    static mudbox::Mesh* mirrorMesh(const mudbox::Mesh& cSource, const mudbox::Camera& cCamera, mudbox::Vector vCenter,
                                    MirrorDirection eDirection) {
        return ::mirrorMesh(cSource, cCamera, vCenter, eDirection);
    }
    static mudbox::Vector mirrorPoint(mudbox::Vector vPoint, mudbox::Vector vCenter, mudbox::Vector vXAxis,
                                      mudbox::Vector vYAxis, MirrorDirection eDirection) {
        return ::mirrorPoint(vPoint, vCenter, vXAxis, vYAxis, eDirection);
    }

    // Objects A and B, or null when unset. An object that was deleted or has left the
    // scene since it was chosen counts as unset: it is forgotten here and its label goes
    // back to "Add an object", disabled. Resolve again before every use.
    mudbox::Geometry* refObjectA() const;
    mudbox::Geometry* refObjectB() const;

    // The result name for a command's suffix ("-zorazore", "-zaroduv", "-boolean"):
    // the source's name, with the suffix appended when "Replace Source Objects" is off
    // and the name does not already contain it (case-sensitive).
    QString resultName(const mudbox::Geometry& cSource, const QString& sSuffix) const;

private:
    Ui_ZideRarezForm* ui;
    // Objects A and B, kept by node id so that a deleted object is never touched.
    std::unique_ptr<ReferenceSlot> m_pRefObjectA, m_pRefObjectB;
};
