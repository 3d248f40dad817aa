// DynaGeo: its checks, apply and revert with two sources, and its stream record.
#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include <mudbox/builders.h>

#include "common/messages.h"
#include "support/hosttest.h"
#include "support/recorddamage.h"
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
    EXPECT_EQ(messages(), QStringList() << QString(msg::kNoTargetGeometry));
    kernel()->Interface()->ClearMessages();
    EXPECT_FALSE(run(pTarget.get(), Vector(), nullptr, pA, true));
    EXPECT_EQ(messages(), QStringList() << QString(msg::kNoSourceGeometry));
    EXPECT_EQ(kernel()->UndoCount(), 0);
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_TRUE(pA->IsVisible());
}

// Replace with two sources: both leave; undo adds A then B back where they stood (not
// at their world-space vertex centres, which lie elsewhere) and makes A active; redo
// takes them out again.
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
    EXPECT_EQ(pA->Transformation()->Position(), Vector(1, 2, 3));
    EXPECT_EQ(pB->Transformation()->Position(), Vector(-4, 0, 0));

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

// Apply then undo leaves each source's switches, position and place in the scene as
// they were, whatever they were, in both modes and with one or two sources; redo and
// undo again and again go back and forth between the same two scenes.
TEST_F(DynaGeoTest, UndoAndRedoRestoreExactly) {
    const struct {
        bool bReplace, bTwoSources, bVisible, bLocked;
    } aCases[] = {
        {false, false, true, false}, {false, false, false, false}, {false, false, true, true},
        {false, false, false, true}, {false, true, false, false},  {true, false, false, true},
        {true, false, true, false},  {true, true, true, true},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << "replace " << c.bReplace << " two " << c.bTwoSources << " visible "
                                        << c.bVisible << " locked " << c.bLocked);
        kernel()->Reset();
        box("Other", Vector(0, -5, 0));
        Geometry* pA = offsetBox("A", Vector(1, 2, 3), Vector(10, 0, 0));
        Geometry* pB = c.bTwoSources ? offsetBox("B", Vector(-4, 0, 0), Vector(0, 3, 0)) : nullptr;
        for (Geometry* g : {pA, pB}) {
            if (!g) continue;
            g->SetVisible(c.bVisible);
            g->SetLocked(c.bLocked);
        }
        scene()->SetActiveGeometry(pA);
        Geometry* pTarget = box("T", Vector(), false);
        // The target's own placement outside the scene is apply's business, not revert's.
        auto now = [&] { return SceneSnapshot::now({pA, pB ? pB : pA}); };
        const SceneSnapshot cBefore = now();
        ASSERT_TRUE(run(pTarget, Vector(7, 8, 9), pA, pB, c.bReplace));
        const SceneSnapshot cAfter = now();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(kernel()->Undo());
            EXPECT_TRUE(now() == cBefore) << "undo " << i;
            ASSERT_TRUE(kernel()->Redo());
            EXPECT_TRUE(now() == cAfter) << "redo " << i;
        }
    }
}

// Two operations on one source, the second while the first is still applied (as a
// ZaroDuv split does): undoing the second leaves the source as the first left it, and
// undoing the first as it was before.
TEST_F(DynaGeoTest, SecondOperationOnASourceUndoesToTheFirstOnesScene) {
    const struct {
        bool bFirstReplaces, bSecondReplaces;
    } aCases[] = {{false, false}, {false, true}, {true, true}, {true, false}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << c.bFirstReplaces << c.bSecondReplaces);
        kernel()->Reset();
        Geometry* pSource = offsetBox("S", Vector(1, 1, 1), Vector(0, 0, 10));
        Geometry* pFirst = box("S_splitA", Vector(), false);
        Geometry* pSecond = box("S_splitB", Vector(), false);
        // Which geometry is active is revert's own rule (the source), and a geometry the
        // host adds back goes to the end of its list: neither is compared here.
        auto placed = [&] {
            SceneSnapshot s = SceneSnapshot::now({pSource});
            s.pActive = nullptr;
            std::sort(s.aItems.begin(), s.aItems.end(),
                      [](const SceneSnapshot::Item& a, const SceneSnapshot::Item& b) {
                          return std::less<Geometry*>()(a.pGeometry, b.pGeometry);
                      });
            return s;
        };
        const SceneSnapshot cStart = placed();
        ASSERT_TRUE(run(pFirst, Vector(1, 0, 0), pSource, nullptr, c.bFirstReplaces));
        const SceneSnapshot cOne = placed();
        ASSERT_TRUE(run(pSecond, Vector(2, 0, 0), pSource, nullptr, c.bSecondReplaces));
        const SceneSnapshot cTwo = placed();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(kernel()->Undo());
            EXPECT_TRUE(placed() == cOne);
            ASSERT_TRUE(kernel()->Undo());
            EXPECT_TRUE(placed() == cStart);
            EXPECT_EQ(scene()->ActiveGeometry(), pSource);
            ASSERT_TRUE(kernel()->Redo());
            ASSERT_TRUE(kernel()->Redo());
            EXPECT_TRUE(placed() == cTwo);
        }
    }
}

// Read back from a record, an operation knows nothing of how its sources stood before
// it applied: reverting first brings a replaced source back at its recorded centre
// and a kept one back visible and unlocked. Once it has applied, it reverts exactly.
TEST_F(DynaGeoTest, ReadBackOperationRevertsByItsRecordUntilItApplies) {
    for (bool bReplace : {true, false}) {
        SCOPED_TRACE(bReplace);
        kernel()->Reset();
        Geometry* pTarget = box("T", Vector());
        Geometry* pA = box("A", Vector(1, 2, 3));
        pA->SetVisible(false);
        pA->SetLocked(true);
        if (bReplace) scene()->RemoveGeometry(pA);
        std::unique_ptr<mudbox::Node> pNode(mudbox::ClassDesc::CreateInstance("DynaGeo"));
        DynaGeo* pOp = dynamic_cast<DynaGeo*>(pNode.get());
        ASSERT_NE(pOp, nullptr);
        pOp->target = pTarget;
        pOp->sourceA = pA;
        pOp->sourceACenter = Vector(4, 5, 6);
        pOp->replaceSource = bReplace;
        pOp->state = 1;
        QByteArray aRecord = storedRecord(*pOp);

        std::unique_ptr<mudbox::Node> pReadNode(mudbox::ClassDesc::CreateInstance("DynaGeo"));
        DynaGeo* pRead = dynamic_cast<DynaGeo*>(pReadNode.get());
        ASSERT_NE(pRead, nullptr);
        mudbox::Stream in(&aRecord, false);
        pRead->Serialize(in);
        ASSERT_TRUE(pRead->ExecuteAndInvert());
        EXPECT_TRUE(scene()->Contains(pA));
        EXPECT_FALSE(scene()->Contains(pTarget));
        EXPECT_EQ(pA->Transformation()->Position(), bReplace ? Vector(4, 5, 6) : Vector(1, 2, 3));
        EXPECT_EQ(pA->IsVisible(), !bReplace);
        EXPECT_EQ(pA->IsLocked(), bReplace);

        pA->SetLocked(true);
        const SceneSnapshot cBefore = SceneSnapshot::now({pTarget});
        ASSERT_TRUE(pRead->ExecuteAndInvert());
        ASSERT_TRUE(pRead->ExecuteAndInvert());
        EXPECT_TRUE(SceneSnapshot::now({pTarget}) == cBefore);
    }
}

// Whatever a damaged record holds, the operation read from it changes nothing: cut at
// any field, a position or centre that is not finite, a state other than 0, 1, 2, a
// flag byte that is no bool, references that do not resolve to a fitting geometry.
TEST_F(DynaGeoTest, DamagedRecordsLeaveTheSceneAlone) {
    Geometry* pA = offsetBox("A", Vector(1, 2, 3), Vector(5, 0, 0));
    Geometry* pB = offsetBox("B", Vector(-4, 0, 0), Vector(0, 0, -2));
    pB->SetVisible(false);
    Geometry* pTarget = box("T", Vector());
    scene()->RemoveGeometry(pTarget);
    scene()->SetActiveGeometry(pA);
    auto now = [&] { return SceneSnapshot::now({pTarget}); };

    std::unique_ptr<mudbox::Node> pNode(mudbox::ClassDesc::CreateInstance("DynaGeo"));
    DynaGeo* pOp = dynamic_cast<DynaGeo*>(pNode.get());
    ASSERT_NE(pOp, nullptr);
    pOp->target = pTarget;
    pOp->targetPosition = Vector(7, 8, 9);
    pOp->sourceA = pA;
    pOp->sourceACenter = Vector(6, 2, 3);
    pOp->sourceB = pB;
    pOp->sourceBCenter = Vector(-4, 0, -2);
    const std::uint32_t iGone = goneNodeId();
    const std::uint32_t iCamera = scene()->ActiveCamera()->ID();

    std::vector<DamagedRecord> aDamaged;
    // Reverted records would apply, applied ones revert; each mode changes other things.
    for (std::int32_t iState : {2, 1}) {
        for (bool bReplace : {true, false}) {
            pOp->state = iState;
            pOp->replaceSource = bReplace;
            const QByteArray aGood = storedRecord(*pOp);
            ASSERT_EQ(aGood.size(), 53);
            if (iState == 2) expectGoodRecordLive<DynaGeo>("DynaGeo", aGood, now);
            std::vector<DamagedRecord> aMore = cutRecords(aGood, {0, 4, 16, 20, 32, 36, 48, 49});
            for (auto& v : {badStateRecords(aGood), nonFiniteRecords(aGood, {4, 8, 12, 20, 24, 28, 36, 40, 44})})
                aMore.insert(aMore.end(), v.begin(), v.end());
            const struct {
                const char* sWhat;
                int iOffset;
                std::uint32_t iId;
            } aReferences[] = {
                {"target gone", 0, iGone},      {"target a camera", 0, iCamera}, {"no target", 0, 0},
                {"target is A", 0, pA->ID()},   {"target is B", 0, pB->ID()},    {"A gone", 16, iGone},
                {"A a camera", 16, iCamera},    {"no A", 16, 0},                 {"B gone", 32, iGone},
                {"B a camera", 32, iCamera},
            };
            for (const auto& r : aReferences)
                aMore.push_back({QString::fromLatin1(r.sWhat), withValueAt(aGood, r.iOffset, r.iId)});
            for (std::uint8_t iFlag : {2, 255})
                aMore.push_back({QStringLiteral("flag byte %1").arg(iFlag), withValueAt(aGood, 48, iFlag)});
            for (DamagedRecord& d : aMore) {
                d.sWhat += QStringLiteral(" (state %1, replace %2)").arg(iState).arg(bReplace);
                aDamaged.push_back(d);
            }
        }
    }
    expectEveryDamageInert<DynaGeo>("DynaGeo", aDamaged, now);
    EXPECT_TRUE(messages().isEmpty());
}

}  // namespace
