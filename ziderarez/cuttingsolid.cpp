#include "ziderarez/ziderarezwindow.h"

// Placeholders until the cutting solid lands.
MeshInput ZideRarez::triangulateViewCurve(QList<mudbox::Vector>) {
    MeshInput m;
    m.reserved = 0;
    return m;
}
mudbox::Mesh* ZideRarez::curveToMesh(QList<mudbox::Vector>, const mudbox::Geometry&) { return nullptr; }
