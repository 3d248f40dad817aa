/*
 * Provides the host kernel: a single lazily built instance owning the interface, scene and
 * viewport, plus an undo and redo history of operations. The interface creates the main window on
 * demand and builds menus whose items stay sorted by an ordinal stored on each action. It also
 * triggers items by label and records every message box, showing it only on a real display.
 * Operations move between the undo and redo lists by running ExecuteAndInvert, and the history is
 * cleared before the scene is deleted.
 */
#include "mudbox/kernel.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

#include "mudbox/array.h"
#include "mudbox/node.h"
#include "mudbox/scene.h"

namespace mudbox {

namespace {

const char* const kOrdinal = "mudboxOrdinal";

// Where an item goes among the actions of a menu: after every item whose ordinal is
// not larger.
void insertOrdered(QMenu* pMenu, QAction* pAction, int iOrdinal) {
    // Inserting before the first action with a larger ordinal keeps equal ordinals in insertion
    // order. Actions without the property are passed over. When no action has a larger ordinal,
    // pBefore stays null and the action is appended.
    pAction->setProperty(kOrdinal, iOrdinal);
    QAction* pBefore = nullptr;
    for (QAction* a : pMenu->actions()) {
        QVariant v = a->property(kOrdinal);
        if (v.isValid() && v.toInt() > iOrdinal) {
            pBefore = a;
            break;
        }
    }
    pMenu->insertAction(pBefore, pAction);
}

// Direct items are searched before any submenu, so a label at this level wins over the same label
// deeper down. Submenu actions themselves never match.
QAction* findItem(QMenu* pMenu, const QString& sLabel) {
    const QList<QAction*> aActions = pMenu->actions();
    for (QAction* a : aActions)
        if (!a->menu() && a->text() == sLabel) return a;
    for (QAction* a : aActions)
        if (a->menu())
            if (QAction* p = findItem(a->menu(), sLabel)) return p;
    return nullptr;
}

// Windows must go while the application still exists: the main window (and every
// window under it) is deleted by a post routine of the application's destructor.
void destroyMainWindowAtExit() { TheKernel()->Interface()->DestroyMainWindow(); }

}  // namespace

// ---- ViewPort

void ViewPort::Redraw(RedrawType, float, float, float, float) { ++m_iRedraws; }

// ---- Interface

Interface::Interface() : m_pMainWindow(nullptr), m_iRefreshes(0) {}

Interface::~Interface() { DestroyMainWindow(); }

QMainWindow* Interface::MainWindow() {
    if (!m_pMainWindow) {
        // Widgets need a QApplication, so under a plain core application no window is made and
        // callers get null.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
        m_pMainWindow = new QMainWindow;
        m_pMainWindow->setWindowTitle(QStringLiteral("Mudbox"));
        m_pMainWindow->resize(1024, 768);
        // The post routine takes the window down before the application is destroyed.
        qAddPostRoutine(&destroyMainWindowAtExit);
    }
    return m_pMainWindow;
}

void Interface::DestroyMainWindow() {
    if (!m_pMainWindow) return;
    QMainWindow* p = m_pMainWindow;
    m_pMainWindow = nullptr;
    // Removing the routine keeps it from running for a window that is already gone.
    qRemovePostRoutine(&destroyMainWindowAtExit);
    // Without an application the widget can no longer be deleted safely; it is dropped.
    if (QCoreApplication::instance()) delete p;
}

bool Interface::AddCallbackMenuItem(const QString& sMenu, const QString& sSubMenu, const QString& sLabel,
                                    void (*pCallback)(), const QString&, const int& iOrdinal, bool, int) {
    QMainWindow* pWindow = MainWindow();
    // A missing menu is created on the menu bar. A submenu is matched by its text and, when
    // absent, created at the item's ordinal.
    if (!pWindow || sMenu.isEmpty() || sLabel.isEmpty()) return false;
    QMenu* pMenu = Menu(sMenu);
    if (!pMenu) pMenu = pWindow->menuBar()->addMenu(sMenu);
    QMenu* pTarget = pMenu;
    if (!sSubMenu.isEmpty()) {
        pTarget = nullptr;
        for (QAction* a : pMenu->actions())
            if (a->menu() && a->text() == sSubMenu) pTarget = a->menu();
        if (!pTarget) {
            pTarget = new QMenu(sSubMenu, pMenu);
            insertOrdered(pMenu, pTarget->menuAction(), iOrdinal);
        }
    }
    // The action is parented to its menu, so it is deleted with the menu. The connection uses the
    // action as its context, so it ends when the action does.
    QAction* pAction = new QAction(sLabel, pTarget);
    if (pCallback) QObject::connect(pAction, &QAction::triggered, pAction, [pCallback] { pCallback(); });
    insertOrdered(pTarget, pAction, iOrdinal);
    return true;
}

QMenu* Interface::Menu(const QString& sTitle) const {
    if (!m_pMainWindow) return nullptr;
    for (QAction* a : m_pMainWindow->menuBar()->actions())
        if (a->menu() && a->text() == sTitle) return a->menu();
    return nullptr;
}

bool Interface::TriggerMenuItem(const QString& sMenu, const QString& sLabel) {
    QMenu* pMenu = Menu(sMenu);
    QAction* pAction = pMenu ? findItem(pMenu, sLabel) : nullptr;
    if (!pAction) return false;
    pAction->trigger();
    return true;
}

int Interface::MessageBox(MessageBoxType eType, const QString& sTitle, const QString& sText, int, int) {
    m_aMessages.append(Message{static_cast<int>(eType), sTitle, sText});
    // Every message is recorded. A dialog is shown only for a widget application on a platform
    // other than offscreen and minimal, and it is non-modal and deletes itself on close, so the
    // call never blocks and always returns 0.
    const QString sPlatform = QGuiApplication::platformName();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && sPlatform != QLatin1String("offscreen") &&
        sPlatform != QLatin1String("minimal")) {
        QMessageBox::Icon eIcon = eType == msgError     ? QMessageBox::Critical
                                  : eType == msgWarning ? QMessageBox::Warning
                                  : eType == msgQuestion ? QMessageBox::Question
                                                         : QMessageBox::Information;
        auto* pBox = new QMessageBox(eIcon, sTitle, sText, QMessageBox::Ok, MainWindow());
        pBox->setAttribute(Qt::WA_DeleteOnClose);
        pBox->setModal(false);
        pBox->show();
    }
    return 0;
}

// ---- Kernel

Kernel::Kernel() : m_pInterface(new mudbox::Interface), m_pScene(new mudbox::Scene), m_pViewPort(new mudbox::ViewPort) {}

Kernel::~Kernel() {
    // Operations may look at the scene while they go.
    ClearHistory();
    delete m_pInterface;
    m_pInterface = nullptr;
    delete m_pScene;
    m_pScene = nullptr;
    delete m_pViewPort;
    m_pViewPort = nullptr;
}

// A failing operation is deleted and not recorded. On success the redo list is emptied by swapping
// before deleting, so the kernel's redo list is already empty while those deletes run.
bool Kernel::DoOperation(Operation* pOperation, bool, bool) {
    if (!pOperation) return false;
    if (!pOperation->ExecuteAndInvert()) {
        delete pOperation;
        return false;
    }
    m_aUndo.append(pOperation);
    QList<Operation*> aRedo;
    aRedo.swap(m_aRedo);
    for (Operation* p : aRedo) delete p;
    return true;
}

bool Kernel::Undo() { return RunLast(m_aUndo, m_aRedo); }

bool Kernel::Redo() { return RunLast(m_aRedo, m_aUndo); }

// Undo and Redo share this one call, which moves the operation to the other list after
// ExecuteAndInvert; that call's result is not checked here. If it throws, the operation goes back
// where it was and the exception passes on.
bool Kernel::RunLast(QList<Operation*>& aFrom, QList<Operation*>& aTo) {
    if (aFrom.isEmpty()) return false;
    Operation* p = aFrom.takeLast();
    try {
        p->ExecuteAndInvert();
    } catch (...) {
        aFrom.append(p);  // stays where it was
        throw;
    }
    aTo.append(p);
    return true;
}

void Kernel::ClearHistory() {
    // Newest first: a later operation may refer to what an earlier one made.
    while (!m_aRedo.isEmpty()) delete m_aRedo.takeFirst();
    while (!m_aUndo.isEmpty()) delete m_aUndo.takeLast();
}

void Kernel::Reset() {
    ClearHistory();
    m_pScene->Reset();
    m_pInterface->ClearMessages();
    m_pInterface->ResetCounts();
    m_pViewPort->ResetCounts();
    // Returns the kernel to its starting state without rebuilding it: history first, then the
    // scene, messages, counters and memory limit.
    MemoryAccount::SetLimit(0);
}

Kernel* TheKernel() {
    // Destroyed with the other statics at exit, after the application has taken the
    // windows down.
    static Kernel cKernel;
    return &cKernel;
}

}  // namespace mudbox
