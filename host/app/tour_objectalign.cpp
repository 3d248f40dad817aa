#include <QList>

#include <mudbox/builders.h>

#include "tour.h"

// The ObjectAlign steps of the tour: three objects snap to a target one axis at a time
// and then on all three, the active object snaps to the origin, and the last snap is
// undone.
namespace {

QString describePoint(const mudbox::Vector& v) {
    return QStringLiteral("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z);
}

// Remembers where the objects stand before an action, to describe each move after it.
class Moves {
public:
    explicit Moves(const QList<mudbox::Geometry*>& aObjects) : m_aObjects(aObjects) {}
    void before() {
        m_aBefore.clear();
        for (mudbox::Geometry* g : m_aObjects) m_aBefore << g->Transformation()->Position();
    }
    QString describe() const {
        QStringList a;
        for (int i = 0; i < m_aObjects.size(); ++i)
            a << QStringLiteral("%1 %2 -> %3")
                     .arg(m_aObjects[i]->Name(), describePoint(m_aBefore.value(i)),
                          describePoint(m_aObjects[i]->Transformation()->Position()));
        return a.join(QStringLiteral("; "));
    }

private:
    QList<mudbox::Geometry*> m_aObjects;
    QList<mudbox::Vector> m_aBefore;
};

QStringList namesOf(const QList<mudbox::Geometry*>& aObjects) {
    QStringList a;
    for (mudbox::Geometry* g : aObjects) a << g->Name();
    return a;
}

}  // namespace

void tourObjectAlign(Tour& tour) {
    using mudbox::Vector;
    using mudbox::builders::Faces;
    namespace b = mudbox::builders;

    mudbox::Geometry* pTarget =
        b::AddGeometry(b::BoxMesh(Vector(1, 1, 1), 2, Faces::Quads), "AlignTarget", Vector(4, 3, -2));
    mudbox::Geometry* pA = b::AddGeometry(b::SphereMesh(0.6f, 4, Faces::Quads), "AlignSphere", Vector(-3, 1, 2));
    mudbox::Geometry* pB =
        b::AddGeometry(b::TorusMesh(0.7f, 0.2f, 16, 8, Faces::Quads), "AlignTorus", Vector(1, -2, 5));
    mudbox::Geometry* pC =
        b::AddGeometry(b::BoxMesh(Vector(0.5f, 1.5f, 0.5f), 1, Faces::Quads), "AlignPillar", Vector(-1, 4, -4));

    QWidget* w = tour.openWindow(QStringLiteral("Object Align"), QStringLiteral("Object Align"));
    if (!w) tour.fail(QStringLiteral("the Object Align window did not open"));
    tour.savePicture(w);

    tour.select({pTarget});
    tour.click(w, "btn_add_align_target");

    // Each per-axis snap moves a different pair, so the snap on all three still moves
    // every object in the one coordinate it has left.
    struct Snap {
        const char* sButton;
        const char* sAction;
        QList<mudbox::Geometry*> aObjects;
    };
    const Snap aSnaps[] = {
        {"btn_align_target_X", "Snap to Target X", {pA, pB}},
        {"btn_align_target_Y", "Snap to Target Y", {pB, pC}},
        {"btn_align_target_Z", "Snap to Target Z", {pC, pA}},
        {"btn_align_target_XYZ", "Snap to Target XYZ", {pA, pB, pC}},
    };
    for (const Snap& s : aSnaps) {
        Moves moves(s.aObjects);
        tour.action(
            QStringLiteral("Object Align"), QString::fromLatin1(s.sAction), namesOf(s.aObjects),
            [&] {
                tour.select(s.aObjects);
                moves.before();
                tour.click(w, s.sButton);
            },
            [&] { return moves.describe(); });
    }

    // Nothing selected: the active object alone goes to the origin.
    Moves toOrigin({pB});
    tour.action(
        QStringLiteral("Object Align"), QStringLiteral("Snap active object to Origin XYZ"), {pB->Name()},
        [&] {
            tour.select({});
            tour.scene()->SetActiveGeometry(pB);
            toOrigin.before();
            tour.click(w, "btn_align_origin_XYZ");
        },
        [&] { return toOrigin.describe(); });

    Moves undone({pB});
    tour.action(
        QStringLiteral("Object Align"), QStringLiteral("Undo"), {pB->Name()},
        [&] {
            undone.before();
            mudbox::TheKernel()->Undo();
        },
        [&] { return undone.describe(); });

    w->close();
}
