/*
 * Tests the AlignedGeo operation directly, without the window. The snap helper runs alignToTarget
 * inside runOperation and keeps a pointer to the operation, which then stays in the host's undo
 * history. Kernel Undo and Redo drive the operation back and forth, and its state field reads 1
 * after applying and 2 after reverting. Other tests check which ids and old positions get recorded
 * and the byte layout Serialize writes: id count, int32 ids, position count, 12-byte positions,
 * target, int32 state. Records read back through the class factory either restore the scene or,
 * when damaged, move nothing.
 */
#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/messages.h"
#include "aligntest.h"
#include "support/recorddamage.h"
#include "objectalign/alignedgeo.h"

using mudbox::Vector;

namespace {

// The list is named "unknown"; that name is what the serialized record's first list note carries.
mudbox::Store<int> idList(std::initializer_list<int> aIds) {
    mudbox::Store<int> a("unknown");
    for (int i : aIds) a.Add(i);
    return a;
}

template <class T>
void append(QByteArray& buf, const T& t) {
    // Copies the raw bytes of t in host byte order, so a Vector adds 12 bytes and an int32 adds 4,
    // matching what Serialize writes.
    buf.append(reinterpret_cast<const char*>(&t), sizeof(T));
}

class AlignedGeoTest : public AlignTest {
protected:
    // Runs one snap the way the window does; pOp is left pointing at the operation the
    // host now owns (it lives in the undo history), or null when none ran.
    bool snap(mudbox::Store<int> aIds, const Vector& vTarget, AlignType eAxis) {
        // Cleared first so pOp never keeps a pointer from an earlier snap.
        pOp = nullptr;
        return runOperation<AlignedGeo>([&](AlignedGeo& op) {
            pOp = &op;
            bool b = op.alignToTarget(std::move(aIds), vTarget, eAxis);
            if (!b) pOp = nullptr;
            return b;
        });
    }
    AlignedGeo* pOp = nullptr;
};

TEST_F(AlignedGeoTest, EachAxisSnapsItsCoordinatesAndUndoRestores) {
    // 4 and -1 lie outside the named axes; cast to AlignType, they are expected to snap all three
    // coordinates, as AlignXYZ does.
    const struct {
        int iAxis;
        Vector vExpected;
    } aCases[] = {
        {AlignX, Vector(7, 2, 3)},   {AlignY, Vector(1, 8, 3)}, {AlignZ, Vector(1, 2, 9)},
        {AlignXYZ, Vector(7, 8, 9)}, {4, Vector(7, 8, 9)},      {-1, Vector(7, 8, 9)},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.iAxis);
        // Each case starts from an empty scene and an empty undo history, so UndoCount is exactly
        // 1 after the snap.
        kernel()->Reset();
        mudbox::Geometry* g = addObject("A", Vector(1, 2, 3));
        ASSERT_TRUE(snap(idList({idOf(g)}), Vector(7, 8, 9), static_cast<AlignType>(c.iAxis)));
        EXPECT_EQ(position(g), c.vExpected);
        EXPECT_EQ(pOp->state, 1);
        EXPECT_EQ(kernel()->UndoCount(), 1);
        ASSERT_TRUE(kernel()->Undo());
        EXPECT_EQ(position(g), Vector(1, 2, 3));
        EXPECT_EQ(pOp->state, 2);
    }
}

TEST_F(AlignedGeoTest, RedoTakesUnsnappedCoordinatesFromTheRecordNotFromWhereTheObjectStands) {
    mudbox::Geometry* g = addObject("A", Vector(1, 2, 3));
    ASSERT_TRUE(snap(idList({idOf(g)}), Vector(7, 8, 9), AlignX));
    EXPECT_EQ(pOp->state, 1);
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(pOp->state, 2);
    // Example: after undo the object is back at (1,2,3) and is then moved to (5,5,5); redo must
    // give (7,2,3), with x from the target and y, z from the recorded position, not (7,5,5).
    g->Transformation()->SetPosition(Vector(5, 5, 5));
    ASSERT_TRUE(kernel()->Redo());
    EXPECT_EQ(pOp->state, 1);
    EXPECT_EQ(position(g), Vector(7, 2, 3));
}

TEST_F(AlignedGeoTest, EmptyIdListShowsErrorAndRunsNothing) {
    mudbox::Geometry* g = addObject("A", Vector(1, 2, 3));
    EXPECT_FALSE(snap(idList({}), Vector(7, 8, 9), AlignXYZ));
    EXPECT_EQ(messages(), QStringList{msg::kNoSelectedGeometry});
    EXPECT_EQ(kernel()->UndoCount(), 0);
    EXPECT_EQ(position(g), Vector(1, 2, 3));
}

// An id whose object is not in the scene gets no position, so the lists stay in step
// and every later object is moved with its own recorded position.
TEST_F(AlignedGeoTest, IdsOfObjectsOutsideTheSceneAreDroppedWhenRecording) {
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    mudbox::Geometry* gone = addObject("Gone", Vector(-1, -1, -1));
    mudbox::Geometry* b = addObject("B", Vector(4, 5, 6));
    scene()->RemoveGeometry(gone);
    const int iNever = idOf(b) + 1000;  // no node carries it

    // Of the four ids, iNever has no node and gone is out of the scene, so only a and b are
    // recorded, each with its own old position; gone keeps (-1,-1,-1), and only z is set to 9 for
    // the two that remain.
    ASSERT_TRUE(snap(idList({iNever, idOf(a), idOf(gone), idOf(b)}), Vector(7, 8, 9), AlignZ));
    ASSERT_EQ(pOp->geometryIds.ItemCount(), 2u);
    ASSERT_EQ(pOp->oldPositions.ItemCount(), 2u);
    EXPECT_EQ(pOp->geometryIds[0], idOf(a));
    EXPECT_EQ(pOp->geometryIds[1], idOf(b));
    EXPECT_EQ(pOp->oldPositions[0], Vector(1, 2, 3));
    EXPECT_EQ(pOp->oldPositions[1], Vector(4, 5, 6));
    EXPECT_EQ(position(a), Vector(1, 2, 9));
    EXPECT_EQ(position(b), Vector(4, 5, 9));
    EXPECT_EQ(position(gone), Vector(-1, -1, -1));
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(position(a), Vector(1, 2, 3));
    EXPECT_EQ(position(b), Vector(4, 5, 6));
}

// An id given again is recorded once: undo has one position to go back to.
TEST_F(AlignedGeoTest, IdGivenTwiceIsRecordedOnce) {
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    mudbox::Geometry* b = addObject("B", Vector(4, 5, 6));
    // Ids are recorded in order of first appearance, a then b, so the second a adds no entry; a is
    // snapped once and undo returns it to (1,2,3).
    ASSERT_TRUE(snap(idList({idOf(a), idOf(b), idOf(a)}), Vector(7, 8, 9), AlignX));
    ASSERT_EQ(pOp->geometryIds.ItemCount(), 2u);
    EXPECT_EQ(pOp->geometryIds[1], idOf(b));
    ASSERT_EQ(pOp->oldPositions.ItemCount(), 2u);
    EXPECT_EQ(position(a), Vector(7, 2, 3));
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(position(a), Vector(1, 2, 3));
    EXPECT_EQ(position(b), Vector(4, 5, 6));
}

TEST_F(AlignedGeoTest, NoIdInTheSceneShowsErrorAndRunsNothing) {
    mudbox::Geometry* gone = addObject("Gone", Vector(1, 2, 3));
    scene()->RemoveGeometry(gone);
    EXPECT_FALSE(snap(idList({idOf(gone)}), Vector(7, 8, 9), AlignXYZ));
    EXPECT_EQ(messages(), QStringList{msg::kNoSelectedGeometry});
    EXPECT_EQ(kernel()->UndoCount(), 0);
    EXPECT_EQ(position(gone), Vector(1, 2, 3));
}

TEST_F(AlignedGeoTest, ObjectThatLeftTheSceneIsSkippedOthersStillHandled) {
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    mudbox::Geometry* b = addObject("B", Vector(4, 5, 6));
    ASSERT_TRUE(snap(idList({idOf(a), idOf(b)}), Vector(7, 8, 9), AlignXYZ));
    // a is removed after the snap: undo leaves it at (7,8,9) and still restores b, and redo snaps
    // b from (0,0,0) again, all without a message.
    scene()->RemoveGeometry(a);
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(position(a), Vector(7, 8, 9));
    EXPECT_EQ(position(b), Vector(4, 5, 6));
    b->Transformation()->SetPosition(Vector(0, 0, 0));
    ASSERT_TRUE(kernel()->Redo());
    EXPECT_EQ(position(a), Vector(7, 8, 9));
    EXPECT_EQ(position(b), Vector(7, 8, 9));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(AlignedGeoTest, RecordOfTwoIdsByteForByteAndReadBackIntoFactoryObject) {
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    mudbox::Geometry* b = addObject("B", Vector(-4.5f, 0.25f, 6));
    // Ids are given b first, and the record keeps that order, so b's id and old position come
    // first.
    ASSERT_TRUE(snap(idList({idOf(b), idOf(a)}), Vector(7, 8, 9), AlignY));

    QByteArray buf;
    mudbox::Stream out(&buf, true);
    pOp->Serialize(out);

    QByteArray expected;
    append(expected, std::uint32_t(2));
    append(expected, std::int32_t(idOf(b)));
    append(expected, std::int32_t(idOf(a)));
    append(expected, std::uint32_t(2));
    // Old positions follow id order, b's (-4.5,0.25,6) then a's (1,2,3); after them come the
    // target (7,8,9) and state 1, written after applying.
    for (float f : {-4.5f, 0.25f, 6.0f, 1.0f, 2.0f, 3.0f}) append(expected, f);
    for (float f : {7.0f, 8.0f, 9.0f}) append(expected, f);
    append(expected, std::int32_t(1));
    EXPECT_EQ(buf.toHex(), expected.toHex());
    // There is one list note per list: the ids, under the name idList gives them, with 2 elements
    // of 4 bytes each, then the positions with 12-byte elements.
    ASSERT_EQ(out.ListNotes().size(), 2);
    EXPECT_EQ(out.ListNotes()[0].sName, "unknown");
    EXPECT_EQ(out.ListNotes()[0].iSize, 2u);
    EXPECT_EQ(out.ListNotes()[0].iElementSize, 4u);
    EXPECT_EQ(out.ListNotes()[1].iElementSize, 12u);

    // Built by class name through the factory, as when a record is read back, rather than by the
    // snap helper.
    mudbox::Node* pNode = mudbox::ClassDesc::CreateInstance("AlignedGeo");
    auto* pRead = dynamic_cast<AlignedGeo*>(pNode);
    ASSERT_NE(pRead, nullptr);
    mudbox::Stream in(&buf, false);
    pRead->Serialize(in);
    EXPECT_FALSE(in.IsFailed());
    // No failure and no byte left over: the reader takes exactly the 4 + 8 + 4 + 24 + 12 + 4 = 56
    // bytes written.
    EXPECT_EQ(in.Remaining(), 0u);
    ASSERT_EQ(pRead->geometryIds.ItemCount(), 2u);
    EXPECT_EQ(pRead->geometryIds[0], idOf(b));
    EXPECT_EQ(pRead->geometryIds[1], idOf(a));
    ASSERT_EQ(pRead->oldPositions.ItemCount(), 2u);
    EXPECT_EQ(pRead->oldPositions[0], Vector(-4.5f, 0.25f, 6));
    EXPECT_EQ(pRead->oldPositions[1], Vector(1, 2, 3));
    EXPECT_EQ(pRead->targetPosition, Vector(7, 8, 9));
    EXPECT_EQ(pRead->state, 1);
    // AlignXYZ, although the snap that wrote the record used AlignY.
    EXPECT_EQ(pRead->alignType, AlignXYZ);

    // The axis is not in the record: reverting restores, applying again snaps all three.
    pRead->ExecuteAndInvert();
    EXPECT_EQ(position(a), Vector(1, 2, 3));
    EXPECT_EQ(position(b), Vector(-4.5f, 0.25f, 6));
    pRead->ExecuteAndInvert();
    // Applying again moves both objects to (7,8,9), all three coordinates, not only y as the
    // AlignY snap did.
    EXPECT_EQ(position(a), Vector(7, 8, 9));
    EXPECT_EQ(position(b), Vector(7, 8, 9));
    delete pRead;
}

// Whatever a damaged record holds, the operation read from it moves nothing: cut at any
// field, lists of unequal lengths or a count beyond the record, the null id, a
// position or target that is not finite, a state other than 0, 1, 2. Apply and revert
// never read past the positions held either.
TEST_F(AlignedGeoTest, DamagedRecordsMoveNothing) {
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    mudbox::Geometry* b = addObject("B", Vector(4, 5, 6));
    // Builds a record in the layout Serialize writes, with the target fixed at (7,8,9); the list
    // lengths are set separately, so they can be made to disagree.
    auto record = [&](std::initializer_list<int> aIds, std::initializer_list<Vector> aPositions, std::int32_t iState) {
        QByteArray buf;
        append(buf, std::uint32_t(aIds.size()));
        for (int i : aIds) append(buf, std::int32_t(i));
        append(buf, std::uint32_t(aPositions.size()));
        for (const Vector& v : aPositions) append(buf, v);
        append(buf, Vector(7, 8, 9));
        append(buf, iState);
        return buf;
    };
    auto now = [] { return SceneSnapshot::now(); };

    std::vector<DamagedRecord> aDamaged;
    // Each damage is tried with state 2, as a reverted operation holds before redo, and with state
    // 1, as an applied one holds before undo.
    for (std::int32_t iState : {2, 1}) {
        const QByteArray aGood = record({idOf(a), idOf(b)}, {Vector(-1, -2, -3), Vector(0, 0, 1)}, iState);
        // Two ids and two positions: 4 + 2*4 + 4 + 2*12 + 12 + 4 = 56 bytes.
        ASSERT_EQ(aGood.size(), 56);
        if (iState == 2) expectGoodRecordLive<AlignedGeo>("AlignedGeo", aGood, now);
        // Cut offsets are where fields start: 0 the id count, 4 and 8 the ids, 12 the position
        // count, 16 and 28 the positions, 40, 44 and 48 the target's floats, 52 the state. The
        // non-finite offsets, 16 to 48 in steps of 4, cover every float of both positions and of
        // the target.
        for (const auto& v : {cutRecords(aGood, {0, 4, 8, 12, 16, 28, 40, 44, 48, 52}), badStateRecords(aGood),
                              nonFiniteRecords(aGood, {16, 20, 24, 28, 32, 36, 40, 44, 48})})
            aDamaged.insert(aDamaged.end(), v.begin(), v.end());
        aDamaged.push_back({"one position for two ids", record({idOf(a), idOf(b)}, {Vector(-1, -2, -3)}, iState)});
        aDamaged.push_back({"no position for two ids", record({idOf(a), idOf(b)}, {}, iState)});
        aDamaged.push_back({"two positions for one id", record({idOf(a)}, {Vector(-1, -2, -3), Vector()}, iState)});
        aDamaged.push_back({"the null id", record({0, idOf(b)}, {Vector(-1, -2, -3), Vector()}, iState)});
        aDamaged.push_back({"one id twice", record({idOf(a), idOf(b), idOf(a)},
                                                   {Vector(-1, -2, -3), Vector(), Vector(4e6f, 0, 0)}, iState)});
        // Offset 0 is the id count, set to the largest uint32 while only two ids follow.
        aDamaged.push_back({"id count huge", withValueAt(aGood, 0, std::uint32_t(0xFFFFFFFFu))});
        // Offset 12 is the position count, set to 4 while only two positions follow.
        aDamaged.push_back({"position count beyond", withValueAt(aGood, 12, std::uint32_t(4))});
    }
    expectEveryDamageInert<AlignedGeo>("AlignedGeo", aDamaged, now);
}

}  // namespace
