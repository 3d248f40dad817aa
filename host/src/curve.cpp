/*
 * Registers the runtime class descriptors for the curve types, with CurveBase under Node and
 * MudboxCurve under CurveBase. A new MudboxCurve starts as an open curve of the mesh kind.
 */
#include "mudbox/curve.h"

namespace mudbox {

const ClassDesc* CurveBase::RuntimeClass() const { return StaticClass(); }

ClassDesc* CurveBase::StaticClass() {
    static ClassDesc c(Node::StaticClass(), Node::StaticClass(), "CurveBase", "CurveBase", nullptr, 0, 0);
    return &c;
}

MudboxCurve::MudboxCurve() : m_iKind(kindMesh), m_bClosed(false) {}

const ClassDesc* MudboxCurve::RuntimeClass() const { return StaticClass(); }

ClassDesc* MudboxCurve::StaticClass() {
    static ClassDesc c(CurveBase::StaticClass(), CurveBase::StaticClass(), "MudboxCurve", "MudboxCurve", nullptr, 0,
                       0);
    return &c;
}

}  // namespace mudbox
