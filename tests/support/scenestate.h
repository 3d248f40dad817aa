// What VozeZori and ZaroDuv tests compare before and after a press, and measures of
// the results.
#pragma once

#include <QList>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>
#include <vector>

#include <mudbox/builders.h>
#include <mudbox/mudbox.h>

// The scene as a user sees it: its geometries in order, their placement and source
// switches, the active one, and the undo history's length.
struct SceneState {
    QList<mudbox::Geometry*> aGeometries;
    std::vector<mudbox::Vector> aPositions;
    std::vector<bool> aVisible, aLocked;
    mudbox::Geometry* pActive = nullptr;
    int iUndo = 0;

    static SceneState now() {
        SceneState s;
        mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
        for (unsigned int i = 0; i < pScene->GeometryCount(); ++i) {
            mudbox::Geometry* g = pScene->Geometry(i);
            s.aGeometries << g;
            s.aPositions.push_back(g->Transformation()->Position());
            s.aVisible.push_back(g->IsVisible());
            s.aLocked.push_back(g->IsLocked());
        }
        s.pActive = pScene->ActiveGeometry();
        s.iUndo = mudbox::TheKernel()->UndoCount();
        return s;
    }
    bool operator==(const SceneState& o) const {
        // Positions bit for bit, so that a NaN left where it was counts as unchanged.
        const bool bSamePositions =
            aPositions.size() == o.aPositions.size() &&
            std::memcmp(aPositions.data(), o.aPositions.data(), aPositions.size() * sizeof(mudbox::Vector)) == 0;
        return aGeometries == o.aGeometries && bSamePositions && aVisible == o.aVisible && aLocked == o.aLocked &&
               pActive == o.pActive && iUndo == o.iUndo;
    }
};

// Names of the scene's geometries, in order (a temporary cutter has none).
inline QStringList sceneNames() {
    QStringList a;
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    for (unsigned int i = 0; i < pScene->GeometryCount(); ++i) a << pScene->Geometry(i)->Name(nullptr);
    return a;
}

inline double worldVolume(const mudbox::Geometry& g) {
    return mudbox::builders::SignedVolume(*g.CurrentLevel(), g.Transformation()->ForwardMatrix());
}

// For each vertex, one vertex of its connected piece (vertices joined through faces):
// two vertices share a piece when they have the same entry.
inline std::vector<unsigned int> shellRoots(const mudbox::Mesh& m) {
    std::vector<unsigned int> aParent(m.VertexCount());
    std::iota(aParent.begin(), aParent.end(), 0u);
    auto root = [&](unsigned int v) {
        while (aParent[v] != v) v = aParent[v] = aParent[aParent[v]];
        return v;
    };
    for (unsigned int f = 0; f < m.FaceCount(); ++f)
        for (unsigned int k = 1; k < m.SidesPerFace(); ++k)
            aParent[root(m.FaceVertexIndex(f, k))] = root(m.FaceVertexIndex(f, 0));
    for (unsigned int v = 0; v < m.VertexCount(); ++v) aParent[v] = root(v);
    return aParent;
}

// Connected pieces of a mesh.
inline int shellCount(const mudbox::Mesh& m) {
    const std::vector<unsigned int> aRoots = shellRoots(m);
    return static_cast<int>(std::set<unsigned int>(aRoots.begin(), aRoots.end()).size());
}

// A copy of a closed level with its first face dropped, made the geometry's current
// level: the geometry is open from then on.
inline void openUp(mudbox::Geometry& g) {
    mudbox::SubdivisionLevel* pOpen =
        mudbox::builders::WithoutFaces(*g.CurrentLevel(), [](unsigned int f) { return f == 0; });
    g.AddLevel(pOpen, false);
    g.SetCurrentLevel(pOpen);
}
