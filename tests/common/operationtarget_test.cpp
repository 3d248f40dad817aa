// Operations that add a geometry never take over one they did not add: a record whose
// geometry is already in the scene is inert, and an undo takes back only what its own
// apply put there. One table over the classes that add a geometry.
#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

#include "curvesweep/sweepgeo.h"
#include "meshextract/extractedgeo.h"
#include "support/hosttest.h"
#include "support/recorddamage.h"
#include "ziderarez/dynageo.h"

namespace {

namespace mb = mudbox::builders;

mudbox::Geometry* box(const char* sName, const mudbox::Vector& vPosition) {
    return mb::MakeGeometry(mb::BoxMesh(mudbox::Vector(1, 1, 1), 1, mb::Faces::Quads), QString::fromLatin1(sName),
                            vPosition);
}

// A record of class sClass that adds pTarget, in the given state; a DynaGeo replaces
// pSource with it.
struct OperationClass {
    const char* sClass;
    std::function<QByteArray(mudbox::Geometry* pTarget, mudbox::Geometry* pSource, std::int32_t iState)> fRecord;
};

template <class Op>
QByteArray targetRecord(mudbox::Geometry* pTarget, mudbox::Geometry*, std::int32_t iState) {
    Op cOp;
    cOp.target = pTarget;
    cOp.state = iState;
    return storedRecord(cOp);
}

QByteArray dynaRecord(mudbox::Geometry* pTarget, mudbox::Geometry* pSource, std::int32_t iState) {
    DynaGeo cOp;
    cOp.target = pTarget;
    cOp.sourceA = pSource;
    cOp.replaceSource = true;
    cOp.targetPosition = mudbox::Vector(4, 5, 6);
    cOp.state = iState;
    return storedRecord(cOp);
}

const OperationClass kClasses[] = {
    {"DynaGeo", dynaRecord},
    {"SweepGeo", targetRecord<SweepGeo>},
    {"ExtractedGeo", targetRecord<ExtractedGeo>},
};

// An operation of class sClass read from aRecord, handed to the host.
mudbox::Operation* readAndRun(const char* sClass, QByteArray aRecord) {
    mudbox::Operation* pOp =
        dynamic_cast<mudbox::Operation*>(mudbox::ClassDesc::CreateInstance(QString::fromLatin1(sClass)));
    mudbox::Stream s(&aRecord, false);
    pOp->Serialize(s);
    mudbox::TheKernel()->DoOperation(pOp, false, false);
    return pOp;
}

}  // namespace

class OperationTargetTest : public HostTest {};

// The user's geometry named as the record's target: neither apply nor undo touches it.
TEST_F(OperationTargetTest, TargetAlreadyInTheSceneIsNotTakenOver) {
    for (const OperationClass& c : kClasses) {
        for (std::int32_t iState : {0, 2}) {
            SCOPED_TRACE(std::string(c.sClass) + " state " + std::to_string(iState));
            kernel()->Reset();
            mudbox::Geometry* pSource = box("Source", {1, 0, 0});
            mudbox::Geometry* pUsers = box("Users", {0, 2, 0});
            scene()->AddGeometry(pSource, false);
            scene()->AddGeometry(pUsers, false);
            pUsers->Transformation()->SetPivot({7, 7, 7});
            scene()->SetActiveGeometry(pSource);
            const QByteArray aRecord = c.fRecord(pUsers, pSource, iState);
            auto now = [&] { return SceneSnapshot::now({pSource, pUsers}); };
            const SceneSnapshot cBefore = now();

            readAndRun(c.sClass, aRecord);
            EXPECT_TRUE(now() == cBefore);
            ASSERT_TRUE(kernel()->Undo());
            EXPECT_TRUE(now() == cBefore);
            ASSERT_TRUE(kernel()->Redo());
            EXPECT_TRUE(now() == cBefore);
        }
    }
}

// Two operations read from one record: the second finds the geometry there and stays
// inert, so undoing it leaves the first's result; undoing both takes it out.
TEST_F(OperationTargetTest, TwoOperationsFromOneRecordAddAndTakeBackOnce) {
    for (const OperationClass& c : kClasses) {
        SCOPED_TRACE(c.sClass);
        kernel()->Reset();
        mudbox::Geometry* pSource = box("Source", {1, 0, 0});
        mudbox::Geometry* pTarget = box("Result", {0, 2, 0});
        scene()->AddGeometry(pSource, false);
        scene()->AddGeometry(pTarget, false);
        scene()->RemoveGeometry(pTarget);  // the scene keeps it alive from now on
        auto now = [&] { return SceneSnapshot::now({pSource, pTarget}); };
        const QByteArray aRecord = c.fRecord(pTarget, pSource, 2);

        readAndRun(c.sClass, aRecord);
        const SceneSnapshot cApplied = now();
        EXPECT_TRUE(scene()->Contains(pTarget));
        readAndRun(c.sClass, aRecord);
        EXPECT_TRUE(now() == cApplied);
        ASSERT_TRUE(kernel()->Undo());
        EXPECT_TRUE(now() == cApplied);
        ASSERT_TRUE(kernel()->Undo());
        EXPECT_FALSE(scene()->Contains(pTarget));
        EXPECT_TRUE(scene()->Contains(pSource));

        // Read back as applied, twice: the first revert takes the geometry back, the
        // second finds nothing of its own to take.
        readAndRun(c.sClass, aRecord);
        const QByteArray aApplied = c.fRecord(pTarget, pSource, 1);
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<mudbox::Node> pNode(mudbox::ClassDesc::CreateInstance(QString::fromLatin1(c.sClass)));
            QByteArray aBytes = aApplied;
            mudbox::Stream s(&aBytes, false);
            pNode->Serialize(s);
            dynamic_cast<mudbox::Operation*>(pNode.get())->ExecuteAndInvert();
            EXPECT_FALSE(scene()->Contains(pTarget)) << i;
            EXPECT_TRUE(scene()->Contains(pSource)) << i;
        }
    }
}
