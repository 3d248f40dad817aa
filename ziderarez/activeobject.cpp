#include "ziderarez/activeobject.h"

#include "common/errorbox.h"
#include "common/meshhelpers.h"

mudbox::Geometry* getClosedActiveGeometry(const QString& sNoObjectMessage) {
    mudbox::Geometry* pGeometry = mudbox::TheKernel()->Scene()->ActiveGeometry();
    if (!pGeometry) {
        showErrorBox(sNoObjectMessage);
        return nullptr;
    }
    if (!isGeoClosed(*pGeometry)) {
        showErrorBox(QStringLiteral("Geometry must be closed to process."));
        return nullptr;
    }
    return pGeometry;
}
