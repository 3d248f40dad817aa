// The operations that add one new geometry (SweepGeo, ExtractedGeo), through the one
// template they share: registration, apply, revert, apply; refusal; record layout.
#include <gtest/gtest.h>

#include <QByteArray>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/messages.h"
#include "common/targetgeometryoperation.h"
#include "curvesweep/sweepgeo.h"
#include "meshextract/extractedgeo.h"
#include "support/hosttest.h"
#include "support/recorddamage.h"

namespace {

namespace builders = mudbox::builders;

// Maps each operation type to the name its class is registered under. Only the two specializations
// below are defined, so using it with any other type leaves an unresolved symbol at link time.
template <class Op>
const char* className();
template <>
const char* className<SweepGeo>() {
    return "SweepGeo";
}
template <>
const char* className<ExtractedGeo>() {
    return "ExtractedGeo";
}

// The name generator TYPED_TEST_SUITE takes. GoogleTest passes the type's index, which GetName
// ignores, so each test is named after the class it runs on rather than by number.
struct ClassNames {
    template <class Op>
    static std::string GetName(int) {
        return className<Op>();
    }
};

// A box whose vertex mean is (3, 1, 0) in world space, not in the scene.
mudbox::Geometry* offCentreBox() {
    // The placement (3, 1, 0) is what the apply test later reads back as the pivot.
    return builders::MakeGeometry(builders::BoxMesh(mudbox::Vector(2, 2, 2), 1, builders::Faces::Quads),
                                  QStringLiteral("Result"), mudbox::Vector(3, 1, 0));
}

}  // namespace

// An empty fixture templated on the operation, so every TYPED_TEST below runs once per type in
// TargetGeometryOperations with HostTest's kernel and scene.
template <class Op>
class TargetGeometryOperationTest : public HostTest {};

using TargetGeometryOperations = ::testing::Types<SweepGeo, ExtractedGeo>;
TYPED_TEST_SUITE(TargetGeometryOperationTest, TargetGeometryOperations, ClassNames);

TYPED_TEST(TargetGeometryOperationTest, IsRegisteredAndMadeByItsFactory) {
    const QString sName = QString::fromLatin1(className<TypeParam>());
    const mudbox::ClassDesc* pClass = mudbox::ClassDesc::Find(sName);
    // ASSERT rather than EXPECT, so a missing descriptor stops the test before pClass is
    // dereferenced.
    ASSERT_EQ(pClass, TypeParam::StaticClass());
    EXPECT_EQ(pClass->DisplayName(), sName);
    EXPECT_EQ(pClass->Parent(), mudbox::Operation::StaticClass());

    std::unique_ptr<mudbox::Node> pNode(mudbox::ClassDesc::CreateInstance(sName));
    auto* pOp = dynamic_cast<TypeParam*>(pNode.get());
    ASSERT_NE(pOp, nullptr);
    // A freshly made operation is in state 0. This differs from 1 (applied) and 2 (reverted)
    // checked in the apply test.
    EXPECT_EQ(pOp->state, 0);
    EXPECT_EQ(pOp->target, nullptr);
    // The factory runs Initialize exactly once on the instance it makes.
    EXPECT_EQ(pOp->InitializeCount(), 1);
}

TYPED_TEST(TargetGeometryOperationTest, ApplyRevertApplyBringsBackTheSameGeometry) {
    // pOther is in the scene and active before the apply, so the revert can be checked to make it
    // active again.
    mudbox::Geometry* pOther = builders::AddGeometry(
        builders::BoxMesh(mudbox::Vector(1, 1, 1), 1, builders::Faces::Quads), QStringLiteral("Other"));
    this->scene()->SetActiveGeometry(pOther);
    mudbox::Geometry* pResult = offCentreBox();
    TypeParam* pOp = nullptr;
    // The lambda keeps a pointer to the operation that runOperation hands it. Later steps read its
    // state and call ExecuteAndInvert on it directly.
    ASSERT_TRUE(runOperation<TypeParam>([&](TypeParam& op) {
        pOp = &op;
        return op.addToScene(pResult);
    }));

    // Applied means state 1, pResult in the scene and active, and its pivot at (3, 1, 0), the
    // point offCentreBox built the box around.
    auto expectApplied = [&] {
        EXPECT_EQ(pOp->state, 1);
        EXPECT_TRUE(this->scene()->Contains(pResult));
        EXPECT_EQ(this->scene()->ActiveGeometry(), pResult);
        const mudbox::Vector vPivot = pResult->Transformation()->Pivot();
        EXPECT_NEAR(vPivot.x, 3.0f, 1e-5f);
        EXPECT_NEAR(vPivot.y, 1.0f, 1e-5f);
        EXPECT_NEAR(vPivot.z, 0.0f, 1e-5f);
    };
    expectApplied();
    // Two geometries: pOther plus pResult.
    EXPECT_EQ(this->scene()->GeometryCount(), 2u);

    ASSERT_TRUE(this->kernel()->Undo());
    // Reverting sets state 2 and takes pResult out of the scene without destroying it.
    EXPECT_EQ(pOp->state, 2);
    EXPECT_FALSE(this->scene()->Contains(pResult));
    EXPECT_EQ(this->scene()->GeometryCount(), 1u);
    EXPECT_EQ(pResult->Name(), QStringLiteral("Result"));  // still alive
    EXPECT_EQ(this->scene()->ActiveGeometry(), pOther);    // active again, as before the apply

    ASSERT_TRUE(this->kernel()->Redo());
    expectApplied();
    EXPECT_TRUE(this->messages().isEmpty());

    // Each call alternates, with one redraw and one refresh.
    const int iRedraws = this->kernel()->ViewPort()->RedrawCount();
    const int iRefreshes = this->kernel()->Interface()->RefreshCount();
    // ExecuteAndInvert flips between applied and reverted outside the undo stack. Each call costs
    // one redraw and one refresh, so the two calls add 2 to each counter.
    EXPECT_TRUE(pOp->ExecuteAndInvert());
    EXPECT_EQ(pOp->state, 2);
    EXPECT_FALSE(this->scene()->Contains(pResult));
    EXPECT_TRUE(pOp->ExecuteAndInvert());
    expectApplied();
    EXPECT_EQ(this->kernel()->ViewPort()->RedrawCount(), iRedraws + 2);
    EXPECT_EQ(this->kernel()->Interface()->RefreshCount(), iRefreshes + 2);

    // An active geometry that has left the scene meanwhile is not brought back.
    this->scene()->RemoveGeometry(pOther);
    // pOther was removed, so this revert leaves no active geometry. The count of 0 shows pResult
    // went out as well.
    ASSERT_TRUE(this->kernel()->Undo());
    EXPECT_EQ(this->scene()->ActiveGeometry(), nullptr);
    EXPECT_EQ(this->scene()->GeometryCount(), 0u);
}

// Refusal means addToScene returns false and exactly one message is shown. Nothing is added,
// pushed onto the undo stack or redrawn.
TYPED_TEST(TargetGeometryOperationTest, NullGeometryIsRefusedWithOneBox) {
    const int iRedraws = this->kernel()->ViewPort()->RedrawCount();
    EXPECT_FALSE(runOperation<TypeParam>([](TypeParam& op) { return op.addToScene(nullptr); }));
    EXPECT_EQ(this->messages(), QStringList{msg::kNoTargetGeometry});
    EXPECT_EQ(this->scene()->GeometryCount(), 0u);
    EXPECT_EQ(this->kernel()->UndoCount(), 0);
    EXPECT_EQ(this->kernel()->ViewPort()->RedrawCount(), iRedraws);
}

TYPED_TEST(TargetGeometryOperationTest, RecordIsTheTargetReferenceThenTheState) {
    mudbox::Geometry* pResult = offCentreBox();
    this->scene()->AddGeometry(pResult, false);
    TypeParam cOut;
    cOut.target = pResult;
    cOut.state = 2;
    QByteArray aBytes;
    mudbox::Stream sOut(&aBytes, true);
    cOut.Serialize(sOut);
    // 8 bytes: a 4-byte node reference followed by the 4-byte int32 state. Any further field would
    // change the size.
    ASSERT_EQ(aBytes.size(), 8);
    std::uint32_t iID = 0;
    std::int32_t iState = 0;
    // memcpy reads each 4-byte field without assuming constData is aligned for uint32 or int32.
    std::memcpy(&iID, aBytes.constData(), 4);
    std::memcpy(&iState, aBytes.constData() + 4, 4);
    EXPECT_EQ(iID, pResult->ID());
    EXPECT_EQ(iState, 2);

    // Reading the record back resolves the ID to the same pointer, because pResult is in the
    // scene.
    TypeParam cIn;
    mudbox::Stream sIn(&aBytes, false);
    cIn.Serialize(sIn);
    EXPECT_EQ(cIn.target, pResult);
    EXPECT_EQ(cIn.state, 2);

    // A reference to a node that is not a geometry reads as no target.
    QByteArray aCamera;
    // A hand-built record in the same layout: a reference to the camera, then state 1. The state
    // is still read even though the reference is rejected.
    mudbox::Stream sCameraOut(&aCamera, true);
    sCameraOut.WriteNodeReference(this->scene()->ActiveCamera());
    const std::int32_t iOne = 1;
    sCameraOut.Write(&iOne, 4);
    mudbox::Stream sCameraIn(&aCamera, false);
    cIn.Serialize(sCameraIn);
    EXPECT_EQ(cIn.target, nullptr);
    EXPECT_EQ(cIn.state, 1);

    // An operation without a target applies and reverts as a no-op.
    TypeParam cUnresolved;
    // A default operation with no target goes through apply and revert. It ends in state 2, and
    // the scene still holds only pResult.
    cUnresolved.ExecuteAndInvert();
    cUnresolved.ExecuteAndInvert();
    EXPECT_EQ(cUnresolved.state, 2);
    EXPECT_EQ(this->scene()->GeometryCount(), 1u);
}

// A damaged record (cut, bad state, a target that is gone, no geometry or missing)
// neither adds nor takes away the geometry.
TYPED_TEST(TargetGeometryOperationTest, DamagedRecordsLeaveTheSceneAlone) {
    expectTargetRecordDamageInert<TypeParam>(className<TypeParam>(), offCentreBox());
}
