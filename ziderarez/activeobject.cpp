/*
 * Returns the scene's active geometry only when it is closed; otherwise it shows a single error
 * box and returns null.
 */
#include "ziderarez/activeobject.h"

#include "common/errorbox.h"
#include "common/meshhelpers.h"
#include "common/messages.h"

mudbox::Geometry* getClosedActiveGeometry(const char* sNoObjectMessage) {
    mudbox::Geometry* pGeometry = mudbox::TheKernel()->Scene()->ActiveGeometry();
    if (!pGeometry) {
        showErrorBox(sNoObjectMessage);
        return nullptr;
    }
    if (!isGeoClosed(*pGeometry)) {
        showErrorBox(msg::kGeometryNotClosed);
        return nullptr;
    }
    return pGeometry;
}
