#include "common/toolwindow.h"

#include <QLayout>
#include <QList>
#include <QScrollArea>
#include <exception>
#include <new>

#include "common/errorbox.h"
#include "common/hostextensions.h"
#include "common/messages.h"

namespace {

QString failureMessage(const char* sReason) {
    QString sText = QString::fromUtf8(msg::kActionFailed);
    const QString sDetail = QString::fromLocal8Bit(sReason ? sReason : "").simplified();
    return sDetail.isEmpty() ? sText + QLatin1Char('.') : sText + QStringLiteral(": ") + sDetail;
}

}  // namespace

QSize getFirstToolWindowSize(QWidget* pContents) {
    const QSize cForm = pContents->size();
    const QLayout* pLayout = pContents->layout();
    const auto* pScroll = pContents->findChild<const QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    if (!pLayout || !pScroll || !pScroll->widget()) return cForm;
    // Until the window is shown, the nested layouts still hold the sizes they measured
    // before the form set the texts: lay them out anew, innermost first.
    const QList<QWidget*> aWidgets = pContents->findChildren<QWidget*>();
    for (auto it = aWidgets.rbegin(); it != aWidgets.rend(); ++it)
        if (QLayout* p = (*it)->layout()) p->activate();
    // Without room for all of its contents the scroll area would cut them off behind
    // its scroll bars. The preferred size, not the least: a label whose form sets a
    // minimum width below its text's may be squeezed to that width.
    const QWidget* pInner = pScroll->widget();
    const QMargins m = pLayout->contentsMargins();
    const int iFrame = 2 * pScroll->frameWidth();
    const QSize cInner = pInner->sizeHint().expandedTo(pInner->minimumSizeHint()).expandedTo(pInner->minimumSize());
    return cForm.expandedTo(cInner + QSize(m.left() + m.right() + iFrame, m.top() + m.bottom() + iFrame));
}

void runGuarded(const std::function<void()>& fHandler) {
    try {
        fHandler();
    } catch (mudbox::Error* pError) {
        if (isHostMemoryError(pError))
            refuseForMemory();
        else
            showErrorBox(failureMessage(getHostErrorReason(pError)));
    } catch (const std::bad_alloc&) {
        refuseForMemory();
    } catch (const std::exception& e) {
        showErrorBox(failureMessage(e.what()));
    }
}
