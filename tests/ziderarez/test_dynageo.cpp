// DynaGeo: its checks, apply and revert with two sources, and its stream record.
#include <QByteArray>
#include <cstring>
#include <memory>

#include <mudbox/builders.h>

#include "support/hosttest.h"
#include "ziderarez/dynageo.h"

using mudbox::Geometry;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

class DynaGeoTest : public HostTest {
protected:
    static Geometry* box(const QString& sName, const Vector& vPosition, bool bInScene = true) {
        mudbox::SubdivisionLevel* pLevel = builders::BoxMesh(Vector(2, 2, 2), 1, builders::Faces::Quads);
        return bInScene ? builders::AddGeometry(pLevel, sName, vPosition)
                        : builders::MakeGeometry(pLevel, sName, vPosition);
    }
    // A box whose vertices sit off its position: its world-space vertex centre is
    // position + vOffset.
    static Geometry* offsetBox(const QString& sName, const Vector& vPosition, const Vector& vOffset) {
        Geometry* g = box(sName, vPosition);
        mudbox::Mesh* m = g->CurrentLevel();
        for (unsigned int i = 0; i < m->VertexCount(); ++i) m->SetVertexPosition(i, m->VertexPosition(i) + vOffset);
        return g;
    }
    static bool run(Geometry* pTarget, const Vector& vPosition, Geometry* pA, Geometry* pB, bool bReplace) {
        return runOperation<DynaGeo>(
            [&](DynaGeo& op) { return op.addToScene(pTarget, vPosition, pA, pB, bReplace); });
    }
};

TEST_F(DynaGeoTest, RefusesAMissingTargetOrSource) {
    Geometry* pA = box("A", Vector());
    std::unique_ptr<Geometry> pTarget(box("T", Vector(), false));
    EXPECT_FALSE(run(nullptr, Vector(), nullptr, nullptr, true));
    EXPECT_EQ(messages(), QStringList() << "A target geometry must be provided.");
    kernel()->Interface()->ClearMessages();
    EXPECT_FALSE(run(pTarget.get(), Vector(), nullptr, pA, true));
    EXPECT_EQ(messages(), QStringList() << "A source geometry must be provided.");
    EXPECT_EQ(kernel()->UndoCount(), 0);
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_TRUE(pA->IsVisible());
}

// Replace with two sources: both leave; undo adds A then B at their world-space vertex
// centres and makes A active; redo takes them out again.
TEST_F(DynaGeoTest, ReplaceModeWithTwoSources) {
    Geometry* pA = offsetBox("A", Vector(1, 2, 3), Vector(5, 0, 0));
    Geometry* pB = offsetBox("B", Vector(-4, 0, 0), Vector(0, 0, -2));
    Geometry* pTarget = box("T", Vector(), false);
    ASSERT_TRUE(run(pTarget, Vector(7, 8, 9), pA, pB, true));
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(scene()->Geometry(0), pTarget);
    EXPECT_EQ(scene()->ActiveGeometry(), pTarget);
    EXPECT_EQ(pTarget->Transformation()->Position(), Vector(7, 8, 9));

    ASSERT_TRUE(kernel()->Undo());
    ASSERT_EQ(scene()->GeometryCount(), 2u);
    EXPECT_EQ(scene()->Geometry(0), pA);
    EXPECT_EQ(scene()->Geometry(1), pB);
    EXPECT_EQ(scene()->ActiveGeometry(), pA);
    EXPECT_EQ(pA->Transformation()->Position(), Vector(6, 2, 3));
    EXPECT_EQ(pB->Transformation()->Position(), Vector(-4, 0, -2));

    ASSERT_TRUE(kernel()->Redo());
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(scene()->ActiveGeometry(), pTarget);
}

// Keep with two sources: both set aside and brought back; A is active after revert.
TEST_F(DynaGeoTest, KeepModeWithTwoSources) {
    Geometry* pA = box("A", Vector(1, 0, 0));
    Geometry* pB = box("B", Vector(2, 0, 0));
    Geometry* pTarget = box("T", Vector(), false);
    ASSERT_TRUE(run(pTarget, Vector(0, 1, 0), pA, pB, false));
    EXPECT_EQ(scene()->GeometryCount(), 3u);
    for (Geometry* g : {pA, pB}) {
        EXPECT_FALSE(g->IsVisible());
        EXPECT_TRUE(g->IsLocked());
    }
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(scene()->GeometryCount(), 2u);
    for (Geometry* g : {pA, pB}) {
        EXPECT_TRUE(g->IsVisible());
        EXPECT_FALSE(g->IsLocked());
    }
    EXPECT_EQ(scene()->ActiveGeometry(), pA);
    EXPECT_EQ(pA->Transformation()->Position(), Vector(1, 0, 0));
}

// The record: target, position, A, A's centre, B (null here), B's centre, replace,
// state; read back into an object the registry makes.
TEST_F(DynaGeoTest, RecordRoundTripsWithoutASecondSource) {
    Geometry* pTarget = box("T", Vector());
    Geometry* pA = box("A", Vector());
    std::unique_ptr<mudbox::Node> pNode(mudbox::ClassDesc::CreateInstance("DynaGeo"));
    DynaGeo* pOp = dynamic_cast<DynaGeo*>(pNode.get());
    ASSERT_NE(pOp, nullptr);
    EXPECT_EQ(pOp->state, 0);
    pOp->target = pTarget;
    pOp->targetPosition = Vector(1, 2, 3);
    pOp->sourceA = pA;
    pOp->sourceACenter = Vector(4, 5, 6);
    pOp->sourceBCenter = Vector(7, 8, 9);
    pOp->replaceSource = true;
    pOp->state = 2;

    QByteArray aRecord;
    {
        mudbox::Stream s(&aRecord, true);
        pOp->Serialize(s);
    }
    // Node references are 4 bytes here; vectors 12, the flag 1, the state 4.
    ASSERT_EQ(aRecord.size(), 53);
    auto floatAt = [&](int i) {
        float f;
        std::memcpy(&f, aRecord.constData() + i, 4);
        return f;
    };
    auto intAt = [&](int i) {
        std::int32_t n;
        std::memcpy(&n, aRecord.constData() + i, 4);
        return n;
    };
    EXPECT_EQ(floatAt(4), 1.0f);
    EXPECT_EQ(floatAt(12), 3.0f);
    EXPECT_EQ(floatAt(20), 4.0f);
    EXPECT_EQ(intAt(32), 0);  // no second source
    EXPECT_EQ(floatAt(36), 7.0f);
    EXPECT_EQ(aRecord[48], 1);
    EXPECT_EQ(intAt(49), 2);

    std::unique_ptr<mudbox::Node> pReadNode(mudbox::ClassDesc::CreateInstance("DynaGeo"));
    DynaGeo* pRead = dynamic_cast<DynaGeo*>(pReadNode.get());
    ASSERT_NE(pRead, nullptr);
    pRead->sourceB = pA;  // must come back null
    mudbox::Stream in(&aRecord, false);
    pRead->Serialize(in);
    EXPECT_FALSE(in.IsFailed());
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(pRead->target, pTarget);
    EXPECT_EQ(pRead->targetPosition, Vector(1, 2, 3));
    EXPECT_EQ(pRead->sourceA, pA);
    EXPECT_EQ(pRead->sourceACenter, Vector(4, 5, 6));
    EXPECT_EQ(pRead->sourceB, nullptr);
    EXPECT_EQ(pRead->sourceBCenter, Vector(7, 8, 9));
    EXPECT_TRUE(pRead->replaceSource);
    EXPECT_EQ(pRead->state, 2);

    // A flag byte other than 0 or 1 reads as true and is written back as 1.
    aRecord[48] = 2;
    mudbox::Stream in2(&aRecord, false);
    pRead->Serialize(in2);
    EXPECT_TRUE(pRead->replaceSource);
    QByteArray aAgain;
    mudbox::Stream out(&aAgain, true);
    pRead->Serialize(out);
    EXPECT_EQ(aAgain[48], 1);
}

// A record whose target did not resolve neither takes the sources away nor brings them
// back.
TEST_F(DynaGeoTest, WithoutATargetNothingChanges) {
    Geometry* pA = box("A", Vector(3, 0, 0));
    std::unique_ptr<mudbox::Node> pNode(mudbox::ClassDesc::CreateInstance("DynaGeo"));
    DynaGeo* pOp = dynamic_cast<DynaGeo*>(pNode.get());
    ASSERT_NE(pOp, nullptr);
    pOp->sourceA = pA;
    pOp->sourceACenter = Vector(9, 9, 9);
    for (bool bReplace : {true, false}) {
        pOp->replaceSource = bReplace;
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(pOp->ExecuteAndInvert());
        EXPECT_EQ(pOp->state, 2);
        EXPECT_TRUE(scene()->Contains(pA));
        EXPECT_TRUE(pA->IsVisible());
        EXPECT_EQ(pA->Transformation()->Position(), Vector(3, 0, 0));
    }
}

}  // namespace
