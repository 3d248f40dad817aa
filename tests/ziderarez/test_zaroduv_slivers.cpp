// ZaroDuv through the window: a cut whose walls cross the object at shallow angles
// leaves no loose sliver behind.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <cmath>
#include <map>
#include <vector>

#include "support/scenestate.h"
#include "windowfixture.h"

using mudbox::Geometry;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

// World volume of each shell (vertices joined through faces) of a geometry.
std::vector<double> shellVolumes(const Geometry& g) {
    const mudbox::Mesh& m = *g.CurrentLevel();
    const mudbox::Matrix mWorld = g.Transformation()->ForwardMatrix();
    const std::vector<unsigned int> aRoots = shellRoots(m);
    std::map<unsigned int, double> aVolumes;
    for (unsigned int f = 0; f < m.FaceCount(); ++f) {
        Vector c[4];
        for (unsigned int k = 0; k < m.SidesPerFace(); ++k) c[k] = mWorld.Transform(m.VertexPosition(m.FaceVertexIndex(f, k)));
        double& fVolume = aVolumes[aRoots[m.FaceVertexIndex(f, 0)]];
        for (unsigned int t = 0; t + 2 < m.SidesPerFace(); ++t) {
            const Vector &a = c[0], &b = c[t + 1], &d = c[t + 2];
            fVolume += (double(a.x) * (double(b.y) * d.z - double(b.z) * d.y) +
                        double(a.y) * (double(b.z) * d.x - double(b.x) * d.z) +
                        double(a.z) * (double(b.x) * d.y - double(b.y) * d.x)) /
                       6.0;
        }
    }
    std::vector<double> a;
    for (const auto& [iRoot, fVolume] : aVolumes) a.push_back(fVolume);
    return a;
}

class ZaroDuvSliverTest : public ZideWindowTest {};

// A tilted torus cut by a wavy loop and its three mirror images: the walls graze the
// tube in many places. Every shell of the result holds at least one voxel of volume.
TEST_F(ZaroDuvSliverTest, GrazingCutsLeaveNoSlivers) {
    const int iDensity = 7;
    child<QSpinBox>("spin_density")->setValue(iDensity);
    QComboBox* pMirror = child<QComboBox>("cbo_zaroduv_mirror");
    pMirror->setCurrentIndex(pMirror->findText("XY"));
    child<QCheckBox>("chk_zaroduv_split")->setChecked(false);
    Geometry* pTorus = builders::AddGeometry(builders::TorusMesh(7.0f, 3.0f, 48, 24, builders::Faces::Quads), "Torus");
    pTorus->Transformation()->SetRotation(Vector(50.0f, 40.0f, 0.0f));
    scene()->SetActiveGeometry(pTorus);
    QList<Vector> aLoop;
    for (int i = 0; i < 23; ++i) {
        const double t = 2.0 * 3.14159265358979 * i / 23.0, r = 6.0 + 2.5 * std::sin(3.0 * t + 0.4);
        aLoop << Vector(static_cast<float>(r * std::cos(t) + 1.3), static_cast<float>(r * std::sin(t) + 0.7), 0.0f);
    }
    builders::AddViewCurve(aLoop, true);

    click("btn_zaroduv");
    ASSERT_TRUE(messages().isEmpty()) << messages().join("; ").toStdString();
    ASSERT_EQ(scene()->GeometryCount(), 1u);
    const Geometry* pResult = scene()->Geometry(0);
    EXPECT_TRUE(builders::IsClosedAndConsistent(*pResult->CurrentLevel()));
    const double fVoxel = ZideRarez::getVoxelSize(iDensity);
    const std::vector<double> aVolumes = shellVolumes(*pResult);
    EXPECT_GT(aVolumes.size(), 1u);  // the cut does part the tube
    for (double fVolume : aVolumes) EXPECT_GE(std::fabs(fVolume), fVoxel * fVoxel * fVoxel);
}

}  // namespace
