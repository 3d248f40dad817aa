/*
 * Shows the plug-in's refusals through the host interface: a titled error box, the shared memory
 * message, and a memory check that warns and refuses before work starts when too little is left.
 */
#include "common/errorbox.h"

#include <mudbox/kernel.h>

#include "common/memorybudget.h"
#include "common/messages.h"

void showErrorBox(const QString& sText) {
    mudbox::TheKernel()->Interface()->MessageBox(mudbox::Interface::msgError, QString::fromUtf8(msg::kErrorTitle),
                                                 sText, 0, 0);
}

QString getMemoryMessage() { return QString::fromUtf8(msg::kNotEnoughMemory); }

void refuseForMemory() { showErrorBox(getMemoryMessage()); }

// Returns true to mean refused, so a caller writes `if (refuseUnlessMemoryAvailable(n)) return
// false;` and the box has already been shown.
bool refuseUnlessMemoryAvailable(std::uint64_t iBytes) {
    if (isMemoryAvailable(iBytes)) return false;
    refuseForMemory();
    return true;
}
