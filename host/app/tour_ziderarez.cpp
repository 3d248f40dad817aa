#include <QCheckBox>
#include <QSpinBox>

#include <mudbox/builders.h>

#include "tour.h"

// The ZideRarez steps of the tour: ZoraZore on a closed triangle object and on a closed
// quad object, first at the default density keeping the source aside, then at a finer
// density replacing it; then the cutting and combining steps.
void tourZideRarez(Tour& tour) {
    namespace builders = mudbox::builders;
    const QString sMenu = QStringLiteral("ZideRarez");
    QWidget* pWindow = tour.openWindow(sMenu, QStringLiteral("ZideRarez"));
    if (!pWindow) tour.fail(QStringLiteral("the ZideRarez window did not open"));
    QSpinBox* pDensity = tour.child<QSpinBox>(pWindow, "spin_density");
    QCheckBox* pReplace = tour.child<QCheckBox>(pWindow, "chk_replace");

    struct Source {
        QString sName;
        mudbox::Geometry* pGeometry;
    };
    const Source aSources[] = {
        {QStringLiteral("Ball"),
         builders::AddGeometry(builders::SphereMesh(30.0f, 12, builders::Faces::Triangles), QStringLiteral("Ball"),
                               mudbox::Vector(-60.0f, 0.0f, 0.0f))},
        {QStringLiteral("Ring"),
         builders::AddGeometry(builders::TorusMesh(36.0f, 12.0f, 48, 16, builders::Faces::Quads), QStringLiteral("Ring"),
                               mudbox::Vector(60.0f, 0.0f, 0.0f))},
    };
    const int iFine = 5;
    for (const Source& s : aSources) {
        tour.action(sMenu, QStringLiteral("ZoraZore, density %1 (default), keep source").arg(pDensity->value()),
                    {s.sName}, [&] {
                        tour.select({s.pGeometry});
                        pReplace->setChecked(false);
                        tour.click(pWindow, "btn_zorazore");
                    });
        tour.action(sMenu, QStringLiteral("ZoraZore, density %1, replace source").arg(iFine), {s.sName}, [&] {
            tour.select({s.pGeometry});
            pDensity->setValue(iFine);
            pReplace->setChecked(true);
            tour.click(pWindow, "btn_zorazore");
        });
        pDensity->setValue(1);
    }

    tourZideRarezCuts(tour);
}
