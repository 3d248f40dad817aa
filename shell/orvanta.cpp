/*
 * Registers the plug-in through the global mudbox::Plugin descriptor, stamped with the build date
 * and time, which names initializePlugin as its initializer. initializePlugin adds five items
 * under the one menu. Each launch function is a plain function-pointer callback that opens one
 * window through its show function.
 */
#include "shell/orvanta.h"

#include <mudbox/mudbox.h>

#include "common/messages.h"

#include "curvesweep/curvesweep.h"
#include "meshextract/meshextract.h"
#include "objectalign/objectalign.h"
#include "shell/about.h"
#include "ziderarez/ziderarez.h"

mudbox::Plugin __myplugin(QString::fromUtf8(msg::kPluginName), QString::fromUtf8(msg::kPluginDescription),
                          QString::fromUtf8(msg::kPluginAuthor), QString::fromUtf8(msg::kPluginWebAddress),
                          QStringLiteral(__DATE__ " " __TIME__), initializePlugin);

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
        {msg::kMenuZideRarez, launchZideRarez},     {msg::kMenuMeshExtract, launchMeshExtract},
        {msg::kMenuCurveSweep, launchCurveSweep},   {msg::kMenuObjectAlign, launchObjectAlign},
        {msg::kMenuAbout, launchAbout},
    };
    // No sub-menu (a null string); the id is empty but not null.
    for (int i = 0; i < 5; ++i) {
        // The loop bound of 5 must match the number of entries in aItems. The item's index i is
        // passed along with its label and callback.
        mudbox::TheKernel()->Interface()->AddCallbackMenuItem(QString::fromUtf8(msg::kMenu), QString(),
                                                               QString::fromUtf8(aItems[i].sLabel),
                                                               aItems[i].pCallback, QStringLiteral(""), i, false, 0);
    }
}
