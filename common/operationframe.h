// The frame every undoable operation class is built on.
//
// A class C derives from OperationFrame<C>, supplies doIt() and undoIt() (apply and
// revert, without touching `state`), overrides Serialize with the items of its record,
// and declares `static mudbox::ClassDesc s_cMyClass;`, defined in its unit with
// ORVANTA_REGISTER_OPERATION(C). Its entry method checks its arguments, records them
// and ends with `return handToHost();`, or returns false after an error box.
//
// Ownership: operations live on the heap. Once handed to the host
// (mudbox::Kernel::DoOperation) the host owns them; one that was never handed over is
// released by its caller: use runOperation.
#pragma once

#include <cstdint>
#include <memory>

#include <mudbox/mudbox.h>

template <class C>
class OperationFrame : public mudbox::Operation {
public:
    // 0 not yet run, 1 applied, 2 reverted.
    std::int32_t state = 0;

    // Applies in state 0 or 2, reverts in state 1, does neither for any other value;
    // then always redraws the viewport, refreshes the interface and returns true.
    bool ExecuteAndInvert() override {
        C* pSelf = static_cast<C*>(this);
        if (state == 0 || state == 2) {
            pSelf->doIt();
            state = 1;
        } else if (state == 1) {
            pSelf->undoIt();
            state = 2;
        }
        mudbox::Kernel* pKernel = mudbox::TheKernel();
        pKernel->ViewPort()->Redraw(mudbox::ViewPort::rtNormal, 0.0f, 0.0f, 0.0f, 0.0f);
        pKernel->Interface()->RefreshUI();
        return true;
    }

    const mudbox::ClassDesc* RuntimeClass() const override { return &C::s_cMyClass; }
    static mudbox::ClassDesc* StaticClass() { return &C::s_cMyClass; }

    // One initialized object for n < 2; otherwise the first of n, made in one array
    // allocation (release with delete[] on C*) and initialized in index order.
    static mudbox::Node* CreateInstances(unsigned int n) { return mudbox::CreateInitializedInstances<C>(n); }

protected:
    // Hands the operation to the host, which applies it before returning and owns it
    // from then on. Returns true for the entry method to pass on.
    bool handToHost() {
        mudbox::TheKernel()->DoOperation(this, false, false);
        return true;
    }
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

// Record items, written or read as the stream's storing flag says.
inline void serializeGeometry(mudbox::Stream& s, mudbox::Geometry*& pGeometry) {
    if (s.IsStoring())
        s.WriteNodeReference(pGeometry);
    else
        pGeometry = dynamic_cast<mudbox::Geometry*>(s.ReadNodeReference());
}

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
