// Damaged operation records and the check that one read back changes nothing.
//
// A test writes a good record, derives damaged copies with the builders below (cuts,
// bad states, non-finite floats, bytes set to other values), reads each into a new
// object of the class through the registry and runs it twice: scene and state must
// stay as they were. A test also checks that the good record does change the scene,
// so that a quiet damaged one means something.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include <mudbox/mudbox.h>

struct DamagedRecord {
    QString sWhat;
    QByteArray aRecord;
};

// What an operation may change: the scene's geometries in order, each one's placement
// and switches, and the active one.
struct SceneSnapshot {
    struct Item {
        mudbox::Geometry* pGeometry;
        mudbox::Vector vPosition, vPivot;
        bool bVisible, bLocked;
        bool operator==(const Item& o) const {
            return pGeometry == o.pGeometry && vPosition == o.vPosition && vPivot == o.vPivot &&
                   bVisible == o.bVisible && bLocked == o.bLocked;
        }
    };
    std::vector<Item> aItems;
    mudbox::Geometry* pActive = nullptr;

    // Also the placement and switches of geometries outside the scene.
    static SceneSnapshot now(std::initializer_list<mudbox::Geometry*> aAlsoOutside = {}) {
        SceneSnapshot s;
        mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
        auto add = [&](mudbox::Geometry* g) {
            s.aItems.push_back({g, g->Transformation()->Position(), g->Transformation()->Pivot(), g->IsVisible(),
                                g->IsLocked()});
        };
        for (unsigned int i = 0; i < pScene->GeometryCount(); ++i) add(pScene->Geometry(i));
        for (mudbox::Geometry* g : aAlsoOutside)
            if (!pScene->Contains(g)) add(g);
        s.pActive = pScene->ActiveGeometry();
        return s;
    }
    bool operator==(const SceneSnapshot& o) const { return aItems == o.aItems && pActive == o.pActive; }
};

// The record as Serialize writes it.
inline QByteArray storedRecord(mudbox::Node& cOperation) {
    QByteArray a;
    mudbox::Stream s(&a, true);
    cOperation.Serialize(s);
    return a;
}

template <class T>
QByteArray withValueAt(QByteArray a, int iOffset, const T& tValue) {
    std::memcpy(a.data() + iOffset, &tValue, sizeof(T));
    return a;
}

// The record cut at the start of each field and one byte into it.
inline std::vector<DamagedRecord> cutRecords(const QByteArray& aRecord, std::initializer_list<int> aFieldStarts) {
    std::set<int> aCuts;
    for (int i : aFieldStarts) {
        aCuts.insert(i);
        aCuts.insert(i + 1);
    }
    std::vector<DamagedRecord> a;
    for (int iCut : aCuts)
        if (iCut < aRecord.size()) a.push_back({QStringLiteral("cut at %1").arg(iCut), aRecord.left(iCut)});
    return a;
}

// The record's last 4 bytes (the state) set to values no operation writes.
inline std::vector<DamagedRecord> badStateRecords(const QByteArray& aRecord) {
    std::vector<DamagedRecord> a;
    for (std::int32_t iState : {3, -1, std::numeric_limits<std::int32_t>::min()})
        a.push_back({QStringLiteral("state %1").arg(iState), withValueAt(aRecord, aRecord.size() - 4, iState)});
    return a;
}

// NaN, +Inf and -Inf put in turn into each 32-bit float at the given offsets.
inline std::vector<DamagedRecord> nonFiniteRecords(const QByteArray& aRecord, std::initializer_list<int> aOffsets) {
    const float aBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    std::vector<DamagedRecord> a;
    for (int iOffset : aOffsets)
        for (float f : aBad)
            a.push_back({QStringLiteral("%1 at %2").arg(double(f)).arg(iOffset), withValueAt(aRecord, iOffset, f)});
    return a;
}

// The id of a node that lived once and is gone.
inline std::uint32_t goneNodeId() {
    std::unique_ptr<mudbox::Geometry> p(new mudbox::Geometry);
    return p->ID();
}

// Reads each damaged record into a new object of class sClass and runs it twice; after
// each run the scene (as fSnapshot sees it) and the state must be as they were.
template <class Op, class Snapshot>
void expectEveryDamageInert(const char* sClass, const std::vector<DamagedRecord>& aDamaged, Snapshot fSnapshot) {
    for (const DamagedRecord& d : aDamaged) {
        SCOPED_TRACE(d.sWhat.toStdString());
        std::unique_ptr<mudbox::Node> pNode(mudbox::ClassDesc::CreateInstance(QString::fromLatin1(sClass)));
        Op* pOp = dynamic_cast<Op*>(pNode.get());
        ASSERT_NE(pOp, nullptr);
        QByteArray aBytes = d.aRecord;
        mudbox::Stream s(&aBytes, false);
        pOp->Serialize(s);
        const std::int32_t iState = pOp->state;
        const auto cBefore = fSnapshot();
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(pOp->ExecuteAndInvert());
            EXPECT_TRUE(fSnapshot() == cBefore) << "run " << i;
            EXPECT_EQ(pOp->state, iState) << "run " << i;
        }
    }
}

// The good record, read the same way, changes the scene when run; it is run a second
// time to take its change back.
template <class Op, class Snapshot>
void expectGoodRecordLive(const char* sClass, const QByteArray& aRecord, Snapshot fSnapshot) {
    std::unique_ptr<mudbox::Node> pNode(mudbox::ClassDesc::CreateInstance(QString::fromLatin1(sClass)));
    Op* pOp = dynamic_cast<Op*>(pNode.get());
    ASSERT_NE(pOp, nullptr);
    QByteArray aBytes = aRecord;
    mudbox::Stream s(&aBytes, false);
    pOp->Serialize(s);
    ASSERT_FALSE(s.IsFailed());
    const auto cBefore = fSnapshot();
    pOp->ExecuteAndInvert();
    EXPECT_FALSE(fSnapshot() == cBefore);
    pOp->ExecuteAndInvert();
}

// For an operation that adds one target geometry (record: target reference, state):
// every damage of a good record leaves the scene alone. The good record is checked to
// be live first.
template <class Op>
void expectTargetRecordDamageInert(const char* sClass, mudbox::Geometry* pTarget) {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    pScene->AddGeometry(pTarget, false);
    pScene->RemoveGeometry(pTarget);  // the scene keeps it alive from now on
    auto now = [&] { return SceneSnapshot::now({pTarget}); };
    Op cOut;
    cOut.target = pTarget;
    std::vector<DamagedRecord> aDamaged;
    for (std::int32_t iState : {2, 1}) {
        cOut.state = iState;
        const QByteArray aGood = storedRecord(cOut);
        ASSERT_EQ(aGood.size(), 8);
        if (iState == 2) expectGoodRecordLive<Op>(sClass, aGood, now);
        for (const auto& v : {cutRecords(aGood, {0, 4}), badStateRecords(aGood)})
            aDamaged.insert(aDamaged.end(), v.begin(), v.end());
        aDamaged.push_back({QStringLiteral("target gone"), withValueAt(aGood, 0, goneNodeId())});
        aDamaged.push_back({QStringLiteral("target a camera"), withValueAt(aGood, 0, pScene->ActiveCamera()->ID())});
        aDamaged.push_back({QStringLiteral("no target"), withValueAt(aGood, 0, std::uint32_t(0))});
    }
    // A revert would take the target out: let it be in the scene for those.
    pScene->AddGeometry(pTarget, false);
    expectEveryDamageInert<Op>(sClass, aDamaged, now);
}
