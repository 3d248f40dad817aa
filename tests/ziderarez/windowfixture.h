// A fresh ZideRarez window over a fresh kernel for each test, and small helpers.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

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
