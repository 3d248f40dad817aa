#include "common/toolwindow.h"

#include <exception>
#include <new>

#include <mudbox/array.h>

#include "common/errorbox.h"

namespace {

QString failureMessage(const char* sReason) {
    QString sText = QStringLiteral("The action could not be completed");
    const QString sDetail = QString::fromLocal8Bit(sReason ? sReason : "").simplified();
    return sDetail.isEmpty() ? sText + QLatin1Char('.') : sText + QStringLiteral(": ") + sDetail;
}

}  // namespace

void runGuarded(const std::function<void()>& fHandler) {
    try {
        fHandler();
    } catch (mudbox::Error* pError) {
        showErrorBox(!pError || pError == &mudbox::Error::s_cBadAlloc ? getMemoryMessage()
                                                                       : failureMessage(pError->Message()));
    } catch (const std::bad_alloc&) {
        showErrorBox(getMemoryMessage());
    } catch (const std::exception& e) {
        showErrorBox(failureMessage(e.what()));
    }
}
