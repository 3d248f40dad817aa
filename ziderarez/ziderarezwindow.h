// The ZideRarez tool window and the voxel commands it runs.
#pragma once

#include <QDockWidget>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include <openvdb/openvdb.h>

#include <mudbox/mudbox.h>

#include "common/facerecords.h"
#include "ziderarez/meshshells.h"

class QLabel;
class Ui_ZideRarezForm;

// Kind of combination of objects A and B.
enum BoolType { BoolUnion = 0, BoolDifference = 1, BoolIntersection = 2 };

// Axes a mirror image reflects along (camera x, camera y, or both).
enum MirrorDirection { MirrorX = 0, MirrorY = 1, MirrorXY = 2 };

// A view curve's points and the triangles of the polygon they form.
struct MeshInput {
    int reserved;  // set to 0, read by nothing
    mudbox::Store<mudbox::Vector> vertices;
    mudbox::Store<FaceCornerInfo> triangles;
};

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

    // Level-set conversion (uses no window state).
    static double getVoxelSize(int iDensityLevel);
    // Null for faces that getLevelSetSurvey faults or a box out of index range; an empty
    // level set without faces.
    static openvdb::FloatGrid::Ptr geoToGrid(const mudbox::Geometry& cGeometry,
                                             const openvdb::math::Transform& cTransform);
    // The empty set as a level set on the transform, as geoToGrid makes it from faces.
    static openvdb::FloatGrid::Ptr emptyLevelSet(const openvdb::math::Transform& cTransform);
    // A new named quad geometry (not in the scene) centred on its centroid, which goes
    // to vCentroid; null when the level set yields fewer than three points. Shells of
    // less than a voxel's volume are left out unless cInputs had one like it there.
    static mudbox::Geometry* gridToGeo(const openvdb::FloatGrid& cGrid, QString sName, mudbox::Vector& vCentroid,
                                       const InputShells& cInputs = InputShells());

    // View-curve cutting solid (uses no window state).
    static MeshInput triangulateViewCurve(QList<mudbox::Vector> aPoints);
    static mudbox::Mesh* curveToMesh(QList<mudbox::Vector> aPoints, const mudbox::Geometry& cTarget);
    // The same extrusion for a polygon given as points (view-curve x and y), cap
    // triangles (three indices each) and side walls (two indices each): cap faces, then
    // reversed cap faces, then a face pair per wall. Both give null when the target lies
    // wholly behind a perspective camera's eye (see getSolidDepths).
    static mudbox::Mesh* polygonToMesh(const std::vector<std::array<double, 2>>& aPoints,
                                       const std::vector<std::uint32_t>& aTriangles,
                                       const std::vector<std::uint32_t>& aWalls, const mudbox::Geometry& cTarget);

    // Mirror images (use no window state).
    static mudbox::Mesh* mirrorMesh(const mudbox::Mesh& cSource, const mudbox::Camera& cCamera, mudbox::Vector vCenter,
                                    MirrorDirection eDirection);
    static mudbox::Vector mirrorPoint(mudbox::Vector vPoint, mudbox::Vector vCenter, mudbox::Vector vXAxis,
                                      mudbox::Vector vYAxis, MirrorDirection eDirection);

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
    void addRefObject(unsigned int& iID, QLabel* pLabel);
    void clearRefObject(unsigned int& iID, QLabel* pLabel) const;
    mudbox::Geometry* resolveRefObject(unsigned int& iID, QLabel* pLabel) const;

    Ui_ZideRarezForm* ui;
    // Objects A and B are kept by node id so that a deleted object is never touched
    // (0: unset; node ids start at 1 and are never reused).
    mutable unsigned int m_iRefObjectA;
    mutable unsigned int m_iRefObjectB;
};
