// The shared add-one-geometry operation: apply, revert, apply; refusal; record layout.
#include <gtest/gtest.h>

#include <QByteArray>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include <memory>

#include "common/targetgeometryoperation.h"
#include "support/hosttest.h"
#include "support/recorddamage.h"

namespace {

class ProbeTargetGeo : public TargetGeometryOperation<ProbeTargetGeo> {
public:
    static mudbox::ClassDesc s_cMyClass;
};

ORVANTA_REGISTER_OPERATION(ProbeTargetGeo);

// A box whose vertex mean is (3, 1, 0) in world space, not in the scene.
mudbox::Geometry* offCentreBox() {
    return mudbox::builders::MakeGeometry(
        mudbox::builders::BoxMesh(mudbox::Vector(2, 2, 2), 1, mudbox::builders::Faces::Quads), QStringLiteral("Result"),
        mudbox::Vector(3, 1, 0));
}

}  // namespace

class TargetGeometryOperationTest : public HostTest {};

TEST_F(TargetGeometryOperationTest, ApplyRevertApplyBringsBackTheSameGeometry) {
    mudbox::Geometry* pOther = mudbox::builders::AddGeometry(
        mudbox::builders::BoxMesh(mudbox::Vector(1, 1, 1), 1, mudbox::builders::Faces::Quads), QStringLiteral("Other"));
    scene()->SetActiveGeometry(pOther);
    mudbox::Geometry* pResult = offCentreBox();
    ProbeTargetGeo* pOp = nullptr;
    ASSERT_TRUE(runOperation<ProbeTargetGeo>([&](ProbeTargetGeo& op) {
        pOp = &op;
        return op.addToScene(pResult);
    }));

    auto expectApplied = [&] {
        EXPECT_EQ(pOp->state, 1);
        EXPECT_TRUE(scene()->Contains(pResult));
        EXPECT_EQ(scene()->ActiveGeometry(), pResult);
        const mudbox::Vector vPivot = pResult->Transformation()->Pivot();
        EXPECT_NEAR(vPivot.x, 3.0f, 1e-5f);
        EXPECT_NEAR(vPivot.y, 1.0f, 1e-5f);
        EXPECT_NEAR(vPivot.z, 0.0f, 1e-5f);
    };
    expectApplied();
    EXPECT_EQ(scene()->GeometryCount(), 2u);

    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(pOp->state, 2);
    EXPECT_FALSE(scene()->Contains(pResult));
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(pResult->Name(), QStringLiteral("Result"));  // still alive
    EXPECT_EQ(scene()->ActiveGeometry(), pOther);          // active again, as before the apply

    ASSERT_TRUE(kernel()->Redo());
    expectApplied();
    EXPECT_TRUE(messages().isEmpty());

    // An active geometry that has left the scene meanwhile is not brought back.
    scene()->RemoveGeometry(pOther);
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(scene()->ActiveGeometry(), nullptr);
    EXPECT_EQ(scene()->GeometryCount(), 0u);
}

TEST_F(TargetGeometryOperationTest, NullGeometryIsRefusedWithOneBox) {
    const int iRedraws = kernel()->ViewPort()->RedrawCount();
    EXPECT_FALSE(runOperation<ProbeTargetGeo>([](ProbeTargetGeo& op) { return op.addToScene(nullptr); }));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("A target geometry must be provided.")});
    EXPECT_EQ(scene()->GeometryCount(), 0u);
    EXPECT_EQ(kernel()->UndoCount(), 0);
    EXPECT_EQ(kernel()->ViewPort()->RedrawCount(), iRedraws);
}

TEST_F(TargetGeometryOperationTest, RecordIsTheTargetThenTheState) {
    mudbox::Geometry* pResult = offCentreBox();
    scene()->AddGeometry(pResult, false);
    ProbeTargetGeo cOut;
    cOut.target = pResult;
    cOut.state = 2;
    QByteArray aBytes;
    mudbox::Stream sOut(&aBytes, true);
    cOut.Serialize(sOut);
    EXPECT_EQ(aBytes.size(), 8);

    ProbeTargetGeo cIn;
    mudbox::Stream sIn(&aBytes, false);
    cIn.Serialize(sIn);
    EXPECT_EQ(cIn.target, pResult);
    EXPECT_EQ(cIn.state, 2);

    // A record whose reference did not resolve applies and reverts as a no-op.
    ProbeTargetGeo cUnresolved;
    cUnresolved.ExecuteAndInvert();
    cUnresolved.ExecuteAndInvert();
    EXPECT_EQ(cUnresolved.state, 2);
    EXPECT_EQ(scene()->GeometryCount(), 1u);
}

TEST_F(TargetGeometryOperationTest, DamagedRecordsLeaveTheSceneAlone) {
    expectTargetRecordDamageInert<ProbeTargetGeo>("ProbeTargetGeo", offCentreBox());
}
