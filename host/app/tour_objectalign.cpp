#include <QList>

#include "tour.h"

// The ObjectAlign steps of the tour: three starter objects snap to a target one axis at
// a time and then on all three, the active object snaps to the origin, and the last snap is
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
    mudbox::Geometry* pTarget = tour.geometry(QStringLiteral("Torus"));
    mudbox::Geometry* pA = tour.geometry(QStringLiteral("Box"));
    mudbox::Geometry* pB = tour.geometry(QStringLiteral("Sphere"));
    mudbox::Geometry* pC = tour.geometry(QStringLiteral("TriBall"));
    if (!pTarget || !pA || !pB || !pC) tour.fail(QStringLiteral("the starter scene lacks an object to align"));
    // The starter objects stand in one row; lift the target off it so that every axis
    // shows a move.
    pTarget->Transformation()->SetPosition(mudbox::Vector(30.0f, 12.0f, -8.0f));

    QWidget* w = tour.openWindow(QStringLiteral("Object Align"), QStringLiteral("Object Align"));
    if (!w) tour.fail(QStringLiteral("the Object Align window did not open"));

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
}
