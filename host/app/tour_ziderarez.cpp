#include <QCheckBox>
#include <QSpinBox>

#include "tour.h"

// The ZideRarez steps of the tour, on the starter scene: ZoraZore on the triangle ball
// and on the quad box, first at the default density keeping the source aside, then at a
// finer density replacing it; then the cutting and combining steps.
void tourZideRarez(Tour& tour) {
    const QString sMenu = QStringLiteral("ZideRarez");
    QWidget* pWindow = tour.openWindow(sMenu, QStringLiteral("ZideRarez"));
    if (!pWindow) tour.fail(QStringLiteral("the ZideRarez window did not open"));
    QSpinBox* pDensity = tour.child<QSpinBox>(pWindow, "spin_density");
    QCheckBox* pReplace = tour.child<QCheckBox>(pWindow, "chk_replace");
    const int iDefault = pDensity->value();
    const int iFine = 6;  // voxel size 0.3

    for (const QString& sName : {QStringLiteral("TriBall"), QStringLiteral("Box")}) {
        mudbox::Geometry* pSource = tour.geometry(sName);
        if (!pSource) tour.fail(QStringLiteral("no starter object %1").arg(sName));
        tour.action(sMenu, QStringLiteral("ZoraZore at density %1 (default), source kept aside").arg(iDefault), {sName},
                    [&] {
                        tour.select({pSource});
                        pDensity->setValue(iDefault);
                        pReplace->setChecked(false);
                        tour.click(pWindow, "btn_zorazore");
                    });
        tour.action(sMenu, QStringLiteral("ZoraZore at density %1, source replaced").arg(iFine), {sName}, [&] {
            tour.select({pSource});
            pDensity->setValue(iFine);
            pReplace->setChecked(true);
            tour.click(pWindow, "btn_zorazore");
        });
    }

    tourZideRarezCuts(tour);
}
