// The frame every undoable operation class is built on.
//
// A class C derives from OperationFrame<C>, supplies doIt() and undoIt() (apply and
// revert, without touching `state`), serializeRecord(stream) with the items of its
// record (the state last), and declares `static mudbox::ClassDesc s_cMyClass;`, defined
// in its unit with ORVANTA_REGISTER_OPERATION(C). It may supply isRecordSound(), which
// tells whether the values just read are ones the class could have recorded (finite
// positions, required geometries present, lists in step). Its entry method checks its
// arguments, records them and ends with `return handToHost();`, or returns false after
// an error box.
//
// An operation whose apply puts a geometry into the scene names it through
// addedGeometry(). Such an operation never takes over a geometry it did not add: when
// that geometry is already in the scene as it applies, the operation is inert (another
// operation read from the same record, or the user, owns it). Its revert takes back
// what its own apply did; one read back as applied reverts only while its geometry is
// in the scene, and is inert otherwise.
//
// Reading a record: Serialize reads C's items, then judges them. When the stream
// reports a failed read or a node reference named a node that no longer lives
// (common/hostextensions.h), a reference named a node that is no geometry, the state
// is not 0, 1 or 2, or isRecordSound() says no, the operation is inert:
// ExecuteAndInvert changes neither the scene nor the state (it still redraws and
// refreshes). A later sound read makes it live again.
//
// Ownership: operations live on the heap. Once handed to the host
// (mudbox::Kernel::DoOperation) the host owns them; one that was never handed over is
// released by its caller: use runOperation.
#pragma once

#include <cstdint>
#include <memory>

#include <mudbox/mudbox.h>

#include "common/hostextensions.h"
#include "common/meshhelpers.h"

template <class C>
class OperationFrame : public mudbox::Operation {
public:
    // 0 not yet run, 1 applied, 2 reverted.
    std::int32_t state = 0;

    // Applies in state 0 or 2, reverts in state 1, does neither for any other value or
    // when inert; then always redraws the viewport, refreshes the interface and returns
    // true.
    bool ExecuteAndInvert() override {
        C* pSelf = static_cast<C*>(this);
        mudbox::Kernel* pKernel = mudbox::TheKernel();
        const mudbox::Geometry* pAdded = pSelf->addedGeometry();
        const bool bAddedInScene = isInScene(pAdded);
        if (m_bInert) {
            // a damaged record, or one whose geometry belongs to someone else
        } else if (state == 0 || state == 2) {
            if (bAddedInScene) {
                m_bInert = true;
            } else {
                pSelf->doIt();
                state = 1;
                m_bApplied = true;
            }
        } else if (state == 1) {
            // Read back as applied, the record vouches only for a geometry that is there.
            if (pAdded && !m_bApplied && !bAddedInScene) {
                m_bInert = true;
            } else {
                pSelf->undoIt();
                state = 2;
            }
        }
        pKernel->ViewPort()->Redraw(mudbox::ViewPort::rtNormal, 0.0f, 0.0f, 0.0f, 0.0f);
        pKernel->Interface()->RefreshUI();
        return true;
    }

    // Writes C's record, or reads it and judges it (see the top of this header).
    void Serialize(mudbox::Stream& s) final {
        C* pSelf = static_cast<C*>(this);
        if (s.IsStoring()) {
            pSelf->serializeRecord(s);
            return;
        }
        const RecordReadCheck cRead(s);
        m_bInert = false;
        m_bApplied = false;  // an apply before this read was of another record
        pSelf->serializeRecord(s);
        if (cRead.isDamaged() || state < 0 || state > 2 || !pSelf->isRecordSound()) m_bInert = true;
    }

    // True after reading a damaged record, or after finding the geometry to add already
    // in the scene (or the one to take back gone).
    bool isInert() const { return m_bInert; }

    const mudbox::ClassDesc* RuntimeClass() const override { return &C::s_cMyClass; }
    static mudbox::ClassDesc* StaticClass() { return &C::s_cMyClass; }

    // One initialized object for n < 2; otherwise the first of n, made in one array
    // allocation (release with delete[] on C*) and initialized in index order.
    static mudbox::Node* CreateInstances(unsigned int n) {
        C* a = n < 2 ? new C : new C[n];
        for (unsigned int i = 0; i < n || i == 0; ++i) a[i].Initialize();
        return a;
    }

protected:
    // Every record a class writes is sound unless the class says otherwise.
    bool isRecordSound() const { return true; }

    // The geometry that apply puts into the scene; none unless the class says so.
    mudbox::Geometry* addedGeometry() const { return nullptr; }

    // A geometry reference: a stored null reads back as null; a node that is no
    // geometry reads as null and makes the operation inert.
    void serializeGeometry(mudbox::Stream& s, mudbox::Geometry*& pGeometry) {
        if (s.IsStoring()) {
            s.WriteNodeReference(pGeometry);
            return;
        }
        mudbox::Node* pNode = s.ReadNodeReference();
        pGeometry = dynamic_cast<mudbox::Geometry*>(pNode);
        if (pNode && !pGeometry) markRecordDamaged();
    }

    // For a class that finds damage while it reads an item: the operation is inert.
    void markRecordDamaged() { m_bInert = true; }

    // Hands the operation to the host, which applies it before returning and owns it
    // from then on. Returns true for the entry method to pass on.
    bool handToHost() {
        mudbox::TheKernel()->DoOperation(this, false, false);
        return true;
    }

private:
    bool m_bInert = false;
    // Whether this object has applied since it was made or last read.
    bool m_bApplied = false;
};

// Builds a new operation, lets `entry` record and hand it over, and releases it when
// it was not handed over (refused arguments, or an exception on the way).
template <class Op, class Entry>
bool runOperation(Entry&& entry) {
    std::unique_ptr<Op> pOp(new Op);
    if (!entry(*pOp)) return false;
    pOp.release();  // the host owns it now
    return true;
}

// Record items, written or read as the stream's storing flag says. A read that runs
// past the end fills zeros and marks the stream failed.
template <class T>
void serializeBytes(mudbox::Stream& s, T& tValue) {
    if (s.IsStoring())
        s.Write(&tValue, sizeof(T));
    else
        s.Read(&tValue, sizeof(T));
}

template <class T>
void serializeList(mudbox::Stream& s, mudbox::Store<T>& aList) {
    if (s.IsStoring())
        s << aList;
    else
        s >> aList;
}

// Defines C's class descriptor, registered with the host when the library loads.
#define ORVANTA_REGISTER_OPERATION(C)                                                                  \
    mudbox::ClassDesc C::s_cMyClass(mudbox::Operation::StaticClass(), mudbox::Operation::StaticClass(), \
                                    #C, #C, &C::CreateInstances, 0, 0)
