#include "ziderarez/ziderarezwindow.h"

// Placeholders until the mirror images land.
mudbox::Mesh* ZideRarez::mirrorMesh(const mudbox::Mesh&, const mudbox::Camera&, mudbox::Vector, MirrorDirection) {
    return nullptr;
}
mudbox::Vector ZideRarez::mirrorPoint(mudbox::Vector p, mudbox::Vector, mudbox::Vector, mudbox::Vector, MirrorDirection) {
    return p;
}
