// The operation frame: state machine, factory, registration, record items and the
// hand-over to the host.
#include <gtest/gtest.h>

#include <QByteArray>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include <limits>
#include <stdexcept>

#include "common/messages.h"
#include "common/operationframe.h"
#include "common/errorbox.h"
#include "common/toolwindow.h"
#include "support/hosttest.h"
#include "support/recorddamage.h"

namespace {

// A minimal operation: counts its applies and reverts and records one of each item kind.
class ProbeGeo : public OperationFrame<ProbeGeo> {
public:
    // Registered under the name ProbeGeo by the macro below; ClassIsRegisteredByName checks that
    // lookup by name returns this object.
    static mudbox::ClassDesc s_cMyClass;
    // Counts live instances. Tests compare it with 0 or 1 to prove that the host, the factory or
    // runOperation freed every ProbeGeo.
    static int sLive;

    ProbeGeo() { ++sLive; }
    ~ProbeGeo() override { --sLive; }

    mudbox::Geometry* first = nullptr;
    mudbox::Geometry* second = nullptr;
    mudbox::Vector centre;
    bool flag = false;
    std::int32_t count = 0;
    mudbox::Store<int> ids{"probeIds"};

    int applied = 0;
    int reverted = 0;
    bool failApply = false;

    void doIt() {
        // Throws the host's allocation error the way the host does, as a pointer to its shared
        // object.
        if (failApply) throw &mudbox::Error::s_cBadAlloc;
        ++applied;
    }
    void undoIt() { ++reverted; }

    // The order fixes the record layout: first at byte 0, second at 4, centre at 8 (12 bytes),
    // flag at 20, count at 21, the list count at 25, then 4 bytes per id. With two ids, they sit
    // at 29 and 33, the state at 37, and the record is 41 bytes long.
    void serializeRecord(mudbox::Stream& s) {
        serializeGeometry(s, first);
        serializeGeometry(s, second);
        serializeBytes(s, centre);
        serializeBytes(s, flag);
        serializeBytes(s, count);
        serializeList(s, ids);
        serializeBytes(s, state);
    }

    // Refuses without a first geometry, like the tools' entry methods.
    bool record(mudbox::Geometry* pFirst) {
        if (!pFirst) {
            showErrorBox(QStringLiteral("Probe needs a geometry."));
            return false;
        }
        first = pFirst;
        // On success the host applies the operation at once through handToHost.
        return handToHost();
    }
};

int ProbeGeo::sLive = 0;
ORVANTA_REGISTER_OPERATION(ProbeGeo);

class OperationFrameTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Resetting the count keeps leftovers from an earlier failed test out of this test's
        // checks.
        ProbeGeo::sLive = 0;
    }
    static int redraws() { return kernel()->ViewPort()->RedrawCount(); }
    static int refreshes() { return kernel()->Interface()->RefreshCount(); }
};

mudbox::Geometry* addBox(const char* sName) {
    return mudbox::builders::AddGeometry(
        mudbox::builders::BoxMesh(mudbox::Vector(1, 1, 1), 1, mudbox::builders::Faces::Quads), QString::fromLatin1(sName));
}

}  // namespace

TEST_F(OperationFrameTest, ExecuteAndInvertFollowsStateTable) {
    struct Case {
        std::int32_t iBefore;
        int iApplied, iReverted;
        std::int32_t iAfter;
    };
    // States 0 and 2 apply and become 1, and state 1 reverts and becomes 2. Any other value runs
    // neither and keeps its state. Every call still returns true and redraws and refreshes once.
    const Case aCases[] = {{0, 1, 0, 1}, {1, 0, 1, 2}, {2, 1, 0, 1}, {3, 0, 0, 3}, {-1, 0, 0, -1}, {1000, 0, 0, 1000}};
    for (const Case& c : aCases) {
        ProbeGeo op;
        op.state = c.iBefore;
        const int iRedraws = redraws(), iRefreshes = refreshes();
        EXPECT_TRUE(op.ExecuteAndInvert()) << c.iBefore;
        EXPECT_EQ(op.applied, c.iApplied) << c.iBefore;
        EXPECT_EQ(op.reverted, c.iReverted) << c.iBefore;
        EXPECT_EQ(op.state, c.iAfter) << c.iBefore;
        EXPECT_EQ(redraws(), iRedraws + 1) << c.iBefore;
        EXPECT_EQ(refreshes(), iRefreshes + 1) << c.iBefore;
    }
}

TEST_F(OperationFrameTest, RepeatedCallsAlternateApplyAndRevert) {
    ProbeGeo op;
    std::int32_t aStates[5];
    // Starting from state 0, the states go 1, 2, 1, 2, 1, so applies happen on the first, third
    // and fifth calls.
    for (int i = 0; i < 5; ++i) {
        op.ExecuteAndInvert();
        aStates[i] = op.state;
    }
    EXPECT_EQ(aStates[0], 1);
    EXPECT_EQ(aStates[1], 2);
    EXPECT_EQ(aStates[2], 1);
    EXPECT_EQ(aStates[3], 2);
    EXPECT_EQ(aStates[4], 1);
    EXPECT_EQ(op.applied, 3);
    EXPECT_EQ(op.reverted, 2);
}

TEST_F(OperationFrameTest, FactoryMakesInitializedObjectsInStateZero) {
    // A count of 0 or 1 both yield exactly one object, freed with delete.
    for (unsigned int n : {0u, 1u}) {
        mudbox::Node* pNode = ProbeGeo::CreateInstances(n);
        ProbeGeo* pOp = dynamic_cast<ProbeGeo*>(pNode);
        ASSERT_NE(pOp, nullptr) << n;
        EXPECT_EQ(pOp->InitializeCount(), 1) << n;
        EXPECT_EQ(pOp->state, 0) << n;
        EXPECT_EQ(ProbeGeo::sLive, 1) << n;
        delete pOp;
    }

    // A count of 3 yields an array, freed with delete[]. Each element is initialized once and has
    // its own id.
    ProbeGeo* pFirst = dynamic_cast<ProbeGeo*>(ProbeGeo::CreateInstances(3));
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(ProbeGeo::sLive, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pFirst[i].InitializeCount(), 1) << i;
        EXPECT_EQ(pFirst[i].state, 0) << i;
    }
    EXPECT_NE(pFirst[0].ID(), pFirst[1].ID());
    delete[] pFirst;
    EXPECT_EQ(ProbeGeo::sLive, 0);
}

TEST_F(OperationFrameTest, ClassIsRegisteredByName) {
    const mudbox::ClassDesc* pClass = mudbox::ClassDesc::Find(QStringLiteral("ProbeGeo"));
    ASSERT_EQ(pClass, &ProbeGeo::s_cMyClass);
    EXPECT_EQ(pClass->Name(), QStringLiteral("ProbeGeo"));
    EXPECT_EQ(pClass->DisplayName(), QStringLiteral("ProbeGeo"));
    EXPECT_EQ(pClass->Parent(), mudbox::Operation::StaticClass());
    EXPECT_TRUE(pClass->IsDerivedFrom(mudbox::Operation::StaticClass()));
    EXPECT_EQ(ProbeGeo::StaticClass(), &ProbeGeo::s_cMyClass);

    // Creation by name goes through the class registry and still initializes the object once.
    mudbox::Node* pNode = mudbox::ClassDesc::CreateInstance(QStringLiteral("ProbeGeo"));
    ProbeGeo* pOp = dynamic_cast<ProbeGeo*>(pNode);
    ASSERT_NE(pOp, nullptr);
    EXPECT_EQ(pOp->RuntimeClass(), &ProbeGeo::s_cMyClass);
    EXPECT_TRUE(pOp->IsKindOf(mudbox::Operation::StaticClass()));
    EXPECT_EQ(pOp->InitializeCount(), 1);
    EXPECT_EQ(pOp->state, 0);
    delete pNode;
}

TEST_F(OperationFrameTest, RecordRoundTripsEveryItemKind) {
    mudbox::Geometry* pGeometry = addBox("source");
    ProbeGeo cOut;
    cOut.first = pGeometry;
    cOut.second = nullptr;
    cOut.centre = mudbox::Vector(1.5f, -2.25f, 1e-7f);
    cOut.flag = true;
    cOut.count = -42;
    for (int i : {7, 11, 13}) cOut.ids.Add(i);
    cOut.state = 2;

    QByteArray aBytes;
    mudbox::Stream sOut(&aBytes, true);
    cOut.Serialize(sOut);
    // Two references, 12 + 1 + 4 raw bytes, the list as count and items, 4 for the state.
    EXPECT_EQ(aBytes.size(), 4 + 4 + 12 + 1 + 4 + (4 + 3 * 4) + 4);

    ProbeGeo cIn;
    cIn.second = pGeometry;  // must be overwritten by the null reference
    mudbox::Stream sIn(&aBytes, false);
    cIn.Serialize(sIn);
    EXPECT_FALSE(sIn.IsFailed());
    // The reader consumes exactly what the writer wrote, with nothing left over.
    EXPECT_EQ(sIn.Remaining(), 0u);
    EXPECT_EQ(cIn.first, pGeometry);
    EXPECT_EQ(cIn.second, nullptr);
    EXPECT_EQ(cIn.centre, cOut.centre);
    EXPECT_TRUE(cIn.flag);
    EXPECT_EQ(cIn.count, -42);
    ASSERT_EQ(cIn.ids.ItemCount(), 3u);
    EXPECT_EQ(cIn.ids[0], 7);
    EXPECT_EQ(cIn.ids[2], 13);
    EXPECT_EQ(cIn.state, 2);
}

TEST_F(OperationFrameTest, ReferenceToANodeThatIsNoGeometryReadsAsNull) {
    mudbox::Geometry* pGeometry = addBox("source");
    QByteArray aBytes;
    {
        mudbox::Stream s(&aBytes, true);
        // Only the first reference is written. The check is only that a reference to a mesh reads
        // back as null.
        s.WriteNodeReference(pGeometry->CurrentLevel());  // a mesh, not a geometry
    }
    ProbeGeo cRead;
    cRead.first = pGeometry;
    mudbox::Stream s(&aBytes, false);
    cRead.Serialize(s);
    EXPECT_EQ(cRead.first, nullptr);
}

// The frame's own judgement of a record read back: a failed read, a reference to a node
// that is gone or is no geometry, or a state other than 0, 1, 2 leaves the operation
// inert (neither apply nor revert runs, the state stays); null references and any
// value the class accepts do not.
TEST_F(OperationFrameTest, DamagedRecordLeavesTheOperationInert) {
    mudbox::Geometry* pGeometry = addBox("source");
    ProbeGeo cOut;
    cOut.first = pGeometry;
    cOut.second = nullptr;
    // The probe adds no value checks of its own, so only the frame's judgement is tested here.
    cOut.centre = mudbox::Vector(std::numeric_limits<float>::quiet_NaN(), 0, 0);  // the probe takes any value
    for (int i : {7, 11}) cOut.ids.Add(i);
    const std::uint32_t iGone = goneNodeId();
    const std::uint32_t iCamera = scene()->ActiveCamera()->ID();

    for (std::int32_t iState : {0, 1, 2}) {
        SCOPED_TRACE(iState);
        cOut.state = iState;
        const QByteArray aGood = storedRecord(cOut);
        ASSERT_EQ(aGood.size(), 4 + 4 + 12 + 1 + 4 + (4 + 2 * 4) + 4);
        // Each cut ends the record at a field boundary: nothing, after first, after second, after
        // centre, after flag, after count, after the list count, after one id, and just before the
        // state.
        std::vector<DamagedRecord> aDamaged = cutRecords(aGood, {0, 4, 8, 20, 21, 25, 29, 33, 37});
        const std::vector<DamagedRecord> aStates = badStateRecords(aGood);
        aDamaged.insert(aDamaged.end(), aStates.begin(), aStates.end());
        aDamaged.push_back({"first gone", withValueAt(aGood, 0, iGone)});
        aDamaged.push_back({"second a camera", withValueAt(aGood, 4, iCamera)});
        // Four ids would need 16 bytes, but only 12 remain (two ids plus the state), so the read
        // must fail.
        aDamaged.push_back({"list count beyond the record", withValueAt(aGood, 25, std::uint32_t(4))});
        // A count like this must be treated as a failed read.
        aDamaged.push_back({"list count huge", withValueAt(aGood, 25, std::uint32_t(0xFFFFFFFFu))});
        for (const DamagedRecord& d : aDamaged) {
            SCOPED_TRACE(d.sWhat.toStdString());
            ProbeGeo cIn;
            QByteArray aBytes = d.aRecord;
            mudbox::Stream s(&aBytes, false);
            cIn.Serialize(s);
            EXPECT_TRUE(cIn.isInert());
            const std::int32_t iRead = cIn.state;
            const int iRedraws = redraws();
            // On a live record the three calls would alternate apply and revert; on an inert one
            // none of them runs.
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(cIn.ExecuteAndInvert());
            EXPECT_EQ(cIn.applied + cIn.reverted, 0);
            EXPECT_EQ(cIn.state, iRead);
            EXPECT_EQ(redraws(), iRedraws + 3);  // the viewport is still redrawn
        }

        // The good record is live, and a sound read after a damaged one makes it so again.
        ProbeGeo cIn;
        // Ten bytes end inside centre. Reading the sound record into the same object afterwards
        // must make it live again, so inertness is judged on each read.
        QByteArray aCut = aGood.left(10);
        mudbox::Stream sCut(&aCut, false);
        cIn.Serialize(sCut);
        ASSERT_TRUE(cIn.isInert());
        QByteArray aBytes = aGood;
        mudbox::Stream s(&aBytes, false);
        cIn.Serialize(s);
        EXPECT_FALSE(cIn.isInert());
        EXPECT_TRUE(cIn.ExecuteAndInvert());
        // Exactly one of apply or revert runs, depending on the state recorded.
        EXPECT_EQ(cIn.applied + cIn.reverted, 1);
    }
}

TEST_F(OperationFrameTest, HandedOperationIsAppliedAndOwnedByTheHost) {
    mudbox::Geometry* pGeometry = addBox("source");
    ProbeGeo* pSeen = nullptr;
    EXPECT_TRUE(runOperation<ProbeGeo>([&](ProbeGeo& op) {
        pSeen = &op;
        return op.record(pGeometry);
    }));
    ASSERT_NE(pSeen, nullptr);
    // The host applied the operation once and made one undo entry for it.
    EXPECT_EQ(pSeen->state, 1);
    EXPECT_EQ(pSeen->applied, 1);
    EXPECT_EQ(kernel()->UndoCount(), 1);
    EXPECT_EQ(ProbeGeo::sLive, 1);
    EXPECT_TRUE(messages().isEmpty());

    // Undo and redo reach the same object through the host.
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(pSeen->state, 2);
    ASSERT_TRUE(kernel()->Redo());
    EXPECT_EQ(pSeen->state, 1);
    EXPECT_EQ(pSeen->applied, 2);

    // Resetting the kernel frees the operation; sLive at 0 shows the host owned it.
    kernel()->Reset();
    EXPECT_EQ(ProbeGeo::sLive, 0);
}

TEST_F(OperationFrameTest, RefusedOperationIsReleasedAndNeverRun) {
    const int iRedraws = redraws();
    // A refused operation is freed with no undo entry and no redraw, and the probe's own box is
    // the only message.
    EXPECT_FALSE(runOperation<ProbeGeo>([](ProbeGeo& op) { return op.record(nullptr); }));
    EXPECT_EQ(ProbeGeo::sLive, 0);
    EXPECT_EQ(kernel()->UndoCount(), 0);
    EXPECT_EQ(redraws(), iRedraws);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Probe needs a geometry.")});
}

TEST_F(OperationFrameTest, OperationIsReleasedWhenItsEntryThrows) {
    // The exception leaves runOperation unchanged, yet the operation is still freed.
    EXPECT_THROW(runOperation<ProbeGeo>([](ProbeGeo&) -> bool { throw std::runtime_error("lost"); }),
                 std::runtime_error);
    EXPECT_EQ(ProbeGeo::sLive, 0);
    EXPECT_EQ(kernel()->UndoCount(), 0);
}

TEST_F(OperationFrameTest, OperationWhoseApplyFailsIsReleasedBehindTheHandlerBoundary) {
    mudbox::Geometry* pGeometry = addBox("source");
    // The apply throws the allocation error during hand-over. runGuarded turns it into the single
    // memory message, and no undo entry or live object remains.
    runGuarded([&] {
        runOperation<ProbeGeo>([&](ProbeGeo& op) {
            op.failApply = true;
            return op.record(pGeometry);
        });
    });
    EXPECT_EQ(ProbeGeo::sLive, 0);
    EXPECT_EQ(kernel()->UndoCount(), 0);
    EXPECT_EQ(messages(), QStringList{QString(msg::kNotEnoughMemory)});
}
