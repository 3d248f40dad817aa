// The kernel: the host's interface (main window, menus, message boxes), the scene, the
// viewport and the undo history.
#pragma once

#include <QList>
#include <QString>

class QMainWindow;
class QMenu;

namespace mudbox {

class Operation;
class Scene;

class ViewPort {
public:
    enum RedrawType { rtNormal = 0 };
    void Redraw(RedrawType eType, float f1, float f2, float f3, float f4);
    int RedrawCount() const { return m_iRedraws; }
    void ResetCounts() { m_iRedraws = 0; }

private:
    int m_iRedraws = 0;
};

class Interface {
public:
    enum MessageBoxType { msgInformation = 0, msgWarning = 1, msgQuestion = 2, msgError = 3 };

    Interface();
    ~Interface();

    // The host's main window (a real QMainWindow, made on first use; needs a QApplication).
    QMainWindow* MainWindow();
    // Deletes the main window and every window under it (the host does this when the
    // application ends; a later MainWindow() makes a new one).
    void DestroyMainWindow();

    // Adds a menu item that calls pCallback when triggered. An empty or null sub-menu
    // string puts the item in the menu itself. The ordinal orders the items of a menu
    // (ascending). The id, the flag and the last value are kept but do nothing. Each
    // item's QAction carries its ordinal in the property "mudboxOrdinal".
    bool AddCallbackMenuItem(const QString& sMenu, const QString& sSubMenu, const QString& sLabel,
                             void (*pCallback)(), const QString& sID, const int& iOrdinal, bool bFlag,
                             int iReserved);
    // The top-level menu with this title, or null.
    QMenu* Menu(const QString& sTitle) const;
    // Triggers the item with this label in the menu; false when there is none.
    bool TriggerMenuItem(const QString& sMenu, const QString& sLabel);

    // Records the box; also shows it, without blocking, when a display is in use.
    int MessageBox(MessageBoxType eType, const QString& sTitle, const QString& sText, int iReserved1,
                   int iReserved2);
    struct Message {
        int iType;
        QString sTitle, sText;
    };
    const QList<Message>& Messages() const { return m_aMessages; }
    void ClearMessages() { m_aMessages.clear(); }

    void RefreshUI() { ++m_iRefreshes; }
    int RefreshCount() const { return m_iRefreshes; }
    void ResetCounts() { m_iRefreshes = 0; }

private:
    QMainWindow* m_pMainWindow;
    QList<Message> m_aMessages;
    int m_iRefreshes;
};

class Kernel {
public:
    Kernel();
    ~Kernel();

    mudbox::Interface* Interface() { return m_pInterface; }
    mudbox::Scene* Scene() { return m_pScene; }
    mudbox::ViewPort* ViewPort() { return m_pViewPort; }

    // Takes ownership of the operation and applies it (ExecuteAndInvert) before
    // returning; the operation then goes on the undo history and the redo history is
    // dropped. If ExecuteAndInvert throws, nothing is recorded, the exception passes on
    // and the caller keeps the operation. An operation whose ExecuteAndInvert returns
    // false is deleted unrecorded and the call returns false. The flags are reserved
    // and ignored.
    bool DoOperation(Operation* pOperation, bool bReserved1 = false, bool bReserved2 = false);
    bool Undo();  // false when there is nothing to undo
    bool Redo();
    int UndoCount() const { return m_aUndo.size(); }
    int RedoCount() const { return m_aRedo.size(); }
    void ClearHistory();  // deletes the recorded operations

    // Fresh state for a test or a tour: history cleared, scene emptied, messages and
    // counters cleared, memory limit lifted. Windows and menus stay.
    void Reset();

private:
    // Runs the newest operation of aFrom and moves it to aTo.
    static bool RunLast(QList<Operation*>& aFrom, QList<Operation*>& aTo);

    mudbox::Interface* m_pInterface;
    mudbox::Scene* m_pScene;
    mudbox::ViewPort* m_pViewPort;
    QList<Operation*> m_aUndo, m_aRedo;
};

// The process's kernel, made on first use.
Kernel* TheKernel();

}  // namespace mudbox
