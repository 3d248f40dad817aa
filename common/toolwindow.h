// The frame of the tool windows and the About window.
#pragma once

#include <QDockWidget>
#include <QMainWindow>
#include <QObject>
#include <functional>

#include <mudbox/kernel.h>

// Creates the single window under the host's main window on first use, then shows
// and raises it.
template <class Window>
void showToolWindow(Window*& pInstance) {
    QMainWindow* pMain = mudbox::TheKernel()->Interface()->MainWindow();
    if (!pInstance) pInstance = new Window(pMain, Qt::Window | Qt::WindowStaysOnTopHint);
    pInstance->show();
    pInstance->raise();
}

// The first size of a tool window whose form is built on pContents: the form's size,
// grown where the form's scroll area needs more to show its whole contents at their
// preferred sizes (a larger font or wider widgets than the form was laid out for), so
// that no label or button opens cut off or scrolled away.
QSize getFirstToolWindowSize(QWidget* pContents);

// Dock set-up of a tool window: deleted on close, floating, left and right dock areas,
// a contents widget built by the form, title taken from it, size as above.
template <class Form>
void setUpToolWindow(QDockWidget* pDock, Form* pForm) {
    pDock->setAttribute(Qt::WA_DeleteOnClose);
    pDock->setFloating(true);
    pDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    QWidget* pContents = new QWidget(pDock);
    pForm->setupUi(pContents);
    pDock->setWidget(pContents);
    pDock->setWindowTitle(pContents->windowTitle());
    pDock->resize(getFirstToolWindowSize(pContents));
}

// Runs a button handler so that no exception reaches Qt's event loop: the host's
// allocation error, std::bad_alloc and any std::exception end in one error box.
void runGuarded(const std::function<void()>& fHandler);

// Connects a signal to a handler that takes no argument, behind runGuarded.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectGuarded(Sender* pSender, Signal pSignal, QObject* pContext, Handler fHandler) {
    return QObject::connect(pSender, pSignal, pContext, [fHandler]() { runGuarded(fHandler); });
}
