#include "shell/orvanta.h"

#include <mudbox/mudbox.h>

#include "curvesweep/curvesweep.h"
#include "meshextract/meshextract.h"
#include "objectalign/objectalign.h"
#include "shell/about.h"
#include "ziderarez/ziderarez.h"

mudbox::Plugin __myplugin(QStringLiteral("Orvanta"), QStringLiteral("Orvanta Suite"), QStringLiteral("Orvanta Developers"),
                          QStringLiteral("https://orvanta.example.com"), QStringLiteral(__DATE__ " " __TIME__),
                          initializePlugin);

void launchZideRarez() { showZideRarez(); }
void launchMeshExtract() { showMeshExtract(); }
void launchCurveSweep() { showCurveSweep(); }
void launchObjectAlign() { showObjectAlign(); }
void launchAbout() { showAbout(); }

void initializePlugin() {
    struct Item {
        const char* sLabel;
        void (*pCallback)();
    };
    static const Item aItems[] = {
        {"ZideRarez", launchZideRarez},     {"Mesh Extract", launchMeshExtract}, {"Curve Sweep", launchCurveSweep},
        {"Object Align", launchObjectAlign}, {"About", launchAbout},
    };
    // No sub-menu (a null string); the id is empty but not null.
    for (int i = 0; i < 5; ++i) {
        mudbox::TheKernel()->Interface()->AddCallbackMenuItem(QStringLiteral("Orvanta"), QString(),
                                                               QString::fromLatin1(aItems[i].sLabel),
                                                               aItems[i].pCallback, QStringLiteral(""), i, false, 0);
    }
}
