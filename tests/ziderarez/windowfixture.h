// A fresh ZideRarez window over a fresh kernel for each test, and small helpers.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <memory>
#include <vector>

#include <mudbox/builders.h>

#include "support/windowtest.h"
#include "ziderarez/ziderarez.h"
#include "ziderarez/ziderarezwindow.h"

class ZideWindowTest : public ToolWindowTest<ZideRarez, ZideRarez::sZideRarez, showZideRarez> {
protected:
    // Runs the deferred deletes of closed windows.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Chooses objects A and B through their buttons (a null one is skipped).
    void choose(mudbox::Geometry* pA, mudbox::Geometry* pB) {
        for (auto [g, sButton] : {std::make_pair(pA, "btn_add_obj_A"), std::make_pair(pB, "btn_add_obj_B")}) {
            if (!g) continue;
            scene()->ClearGeometrySelection();
            scene()->SelectGeometry(g);
            click(sButton);
        }
        scene()->ClearGeometrySelection();
    }
    // The labels of objects A and B, as "A/B".
    QString labels() const {
        return child<QLabel>("lbl_obj_A_name")->text() + "/" + child<QLabel>("lbl_obj_B_name")->text();
    }
};

// One object holding a cube of side fSize at the origin and a cube of side fSpeck at vSpeck.
inline mudbox::Geometry* cubeWithSpeck(const QString& sName, float fSize, float fSpeck, const mudbox::Vector& vSpeck) {
    namespace builders = mudbox::builders;
    std::vector<mudbox::Vector> aPositions;
    std::vector<std::vector<unsigned int>> aFaces;
    for (auto [fSide, vAt] : {std::make_pair(fSize, mudbox::Vector()), std::make_pair(fSpeck, vSpeck)}) {
        std::unique_ptr<mudbox::Mesh> pCube(builders::BoxMesh(mudbox::Vector(fSide, fSide, fSide), 1, builders::Faces::Quads));
        const unsigned int iBase = static_cast<unsigned int>(aPositions.size());
        for (unsigned int i = 0; i < pCube->VertexCount(); ++i) aPositions.push_back(pCube->VertexPosition(i) + vAt);
        for (unsigned int f = 0; f < pCube->FaceCount(); ++f) {
            aFaces.emplace_back();
            for (unsigned int k = 0; k < 4; ++k) aFaces.back().push_back(iBase + pCube->FaceVertexIndex(f, k));
        }
    }
    return builders::AddGeometry(builders::MeshFromLists(aPositions, aFaces, builders::Faces::Quads), sName);
}

// World positions of a geometry's current level.
inline std::vector<mudbox::Vector> worldPoints(const mudbox::Geometry& g) {
    std::vector<mudbox::Vector> a;
    const mudbox::Mesh* m = g.CurrentLevel();
    for (unsigned int i = 0; i < m->VertexCount(); ++i)
        a.push_back(g.Transformation()->LocalToWorld(m->VertexPosition(i), 1.0f));
    return a;
}

// Mean of points, summed in double.
inline mudbox::Vector meanOf(const std::vector<mudbox::Vector>& a) {
    double s[3] = {0, 0, 0};
    for (const mudbox::Vector& v : a)
        for (int k = 0; k < 3; ++k) s[k] += v[k];
    const double n = a.empty() ? 1.0 : static_cast<double>(a.size());
    return mudbox::Vector(static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n));
}
