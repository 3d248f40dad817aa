// Kernel history, scene ownership and selection, menus and message boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>

#include <mudbox/builders.h>

#include "support/hosttest.h"

using mudbox::Geometry;
using mudbox::Node;
namespace b = mudbox::builders;

namespace {

// Counts its runs; flips a shared value so undo and redo show in the data.
class CountingOp : public mudbox::Operation {
public:
    // pDeleted may be null; when it is given, the destructor sets it, so a test can see when the
    // kernel deletes an operation it holds.
    CountingOp(int* pValue, int iDelta, bool* pDeleted) : m_pValue(pValue), m_iDelta(iDelta), m_pDeleted(pDeleted) {}
    ~CountingOp() override {
        if (m_pDeleted) *m_pDeleted = true;
    }
    // Each run toggles m_bApplied, adding the delta on odd runs and subtracting it on even ones,
    // so one method serves do, undo and redo; a throw happens before any change, leaving value and
    // state as they were.
    bool ExecuteAndInvert() override {
        if (m_bThrow) throw std::runtime_error("refused");
        *m_pValue += m_bApplied ? -m_iDelta : m_iDelta;
        m_bApplied = !m_bApplied;
        ++m_iRuns;
        return true;
    }
    int m_iRuns = 0;
    bool m_bThrow = false;

private:
    int* m_pValue;
    int m_iDelta;
    bool* m_pDeleted;
    bool m_bApplied = false;
};

// A unit box of one division in quads; the caller hands the returned level on to a geometry.
mudbox::SubdivisionLevel* smallBox() { return b::BoxMesh(mudbox::Vector(1, 1, 1), 1, b::Faces::Quads); }

// callA adds 1 and callB adds 10, so the total shows which callbacks ran: 21 is A once and B
// twice.
int g_iCalls = 0;
void callA() { g_iCalls += 1; }
void callB() { g_iCalls += 10; }

}  // namespace

TEST_F(HostTest, DoOperationAppliesAndRecords) {
    int iValue = 0;
    bool bDeletedA = false, bDeletedB = false, bDeletedC = false;
    auto* a = new CountingOp(&iValue, 1, &bDeletedA);
    auto* op2 = new CountingOp(&iValue, 10, &bDeletedB);
    // Trace: 0 + 1 + 10 = 11; the first Undo reverses op2 (back to 1), the second reverses a (0),
    // and a third finds the history empty and returns false.
    EXPECT_TRUE(kernel()->DoOperation(a, false, false));
    EXPECT_EQ(a->m_iRuns, 1);
    EXPECT_TRUE(kernel()->DoOperation(op2));
    EXPECT_EQ(iValue, 11);
    EXPECT_EQ(kernel()->UndoCount(), 2);

    EXPECT_TRUE(kernel()->Undo());
    EXPECT_EQ(iValue, 1);
    EXPECT_TRUE(kernel()->Undo());
    EXPECT_EQ(iValue, 0);
    EXPECT_FALSE(kernel()->Undo());
    EXPECT_EQ(kernel()->RedoCount(), 2);
    // Redo runs a a third time (do, undo, redo), so m_iRuns is 3 and the value is 1.
    EXPECT_TRUE(kernel()->Redo());
    EXPECT_EQ(iValue, 1);
    EXPECT_EQ(a->m_iRuns, 3);

    // A new operation drops (and deletes) what could be redone.
    auto* c = new CountingOp(&iValue, 100, &bDeletedC);
    // op2 was on the redo side and is deleted, while a stays in the undo history; value 1 + 100 =
    // 101.
    kernel()->DoOperation(c);
    EXPECT_TRUE(bDeletedB);
    EXPECT_FALSE(bDeletedA);
    EXPECT_EQ(kernel()->RedoCount(), 0);
    EXPECT_FALSE(kernel()->Redo());
    EXPECT_EQ(iValue, 101);

    // Reset deletes every recorded operation, a and c alike, and empties the history.
    kernel()->Reset();
    EXPECT_TRUE(bDeletedA);
    EXPECT_TRUE(bDeletedC);
    EXPECT_EQ(kernel()->UndoCount(), 0);
}

TEST_F(HostTest, ThrowingOperationIsNotRecordedAndStaysWithTheCaller) {
    int iValue = 0;
    bool bDeleted = false;
    auto* op = new CountingOp(&iValue, 1, &bDeleted);
    op->m_bThrow = true;
    // The kernel neither records nor deletes an operation that throws, so the test deletes op
    // itself.
    EXPECT_THROW(kernel()->DoOperation(op), std::runtime_error);
    EXPECT_FALSE(bDeleted);
    EXPECT_EQ(kernel()->UndoCount(), 0);
    delete op;

    // An undo that throws keeps the operation where it was.
    auto* ok = new CountingOp(&iValue, 1, nullptr);
    kernel()->DoOperation(ok);
    ok->m_bThrow = true;
    // The failed Undo leaves ok on the undo side, not moved to redo.
    EXPECT_THROW(kernel()->Undo(), std::runtime_error);
    EXPECT_EQ(kernel()->UndoCount(), 1);
    EXPECT_EQ(kernel()->RedoCount(), 0);
}

TEST_F(HostTest, ResetClearsMessagesCountersAndLimit) {
    kernel()->Interface()->MessageBox(mudbox::Interface::msgError, "Orvanta Error", "Boom.", 0, 0);
    kernel()->Interface()->RefreshUI();
    kernel()->ViewPort()->Redraw(mudbox::ViewPort::rtNormal, 0, 0, 0, 0);
    // Each of these leaves state behind (a message, refresh and redraw counts, a limit, geometry,
    // a camera) for Reset to clear.
    mudbox::MemoryAccount::SetLimit(1);
    b::AddGeometry(smallBox(), "Box");
    const mudbox::Camera* pOldCamera = scene()->ActiveCamera();
    const unsigned int iOldCamera = pOldCamera->ID();
    // Reset also replaces the camera: the old camera's ID no longer resolves, yet there is still
    // an active camera.
    kernel()->Reset();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(kernel()->Interface()->RefreshCount(), 0);
    EXPECT_EQ(kernel()->ViewPort()->RedrawCount(), 0);
    EXPECT_EQ(mudbox::MemoryAccount::Limit(), 0u);
    EXPECT_EQ(scene()->GeometryCount(), 0u);
    EXPECT_EQ(Node::ByID(iOldCamera), nullptr);
    ASSERT_NE(scene()->ActiveCamera(), nullptr);
}

TEST_F(HostTest, RemovedGeometryStaysAliveUntilReset) {
    Geometry* a = b::AddGeometry(smallBox(), "A");
    Geometry* g2 = b::AddGeometry(smallBox(), "B");
    const unsigned int iA = a->ID(), iLevel = a->CurrentLevel()->ID(), iTransform = a->Transformation()->ID();
    // Selection keeps the order of selecting, so g2, selected first, is at index 0.
    scene()->SelectGeometry(g2);
    scene()->SelectGeometry(a);
    scene()->SetActiveGeometry(a);
    ASSERT_EQ(scene()->SelectedGeometryCount(), 2u);
    EXPECT_EQ(scene()->SelectedGeometry(0), g2);  // order of selecting

    // Removing a geometry also drops it from the selection and from being active, but does not
    // delete it.
    scene()->RemoveGeometry(a);
    EXPECT_FALSE(scene()->Contains(a));
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(scene()->SelectedGeometryCount(), 1u);
    EXPECT_EQ(scene()->ActiveGeometry(), nullptr);
    EXPECT_EQ(Node::ByID(iA), a);  // alive

    // Not in the scene: cannot be selected or made active.
    scene()->SelectGeometry(a);
    scene()->SetActiveGeometry(a);
    EXPECT_EQ(scene()->SelectedGeometryCount(), 1u);
    EXPECT_EQ(scene()->ActiveGeometry(), nullptr);

    // Adding the same geometry twice counts it once, and a re-added geometry goes to the end
    // (index 1).
    scene()->AddGeometry(a);
    scene()->AddGeometry(a);
    EXPECT_EQ(scene()->GeometryCount(), 2u);
    EXPECT_EQ(scene()->Geometry(1), a);
    scene()->RemoveGeometry(a);

    // The scene still deletes geometries that were removed from it, and with each one its level
    // and its transformation node.
    kernel()->Reset();  // deletes the removed one too, with its level and placement
    EXPECT_EQ(Node::ByID(iA), nullptr);
    EXPECT_EQ(Node::ByID(iLevel), nullptr);
    EXPECT_EQ(Node::ByID(iTransform), nullptr);
}

TEST_F(HostTest, MakerMayDeleteAGeometryItTookOutAgain) {
    Geometry* t = b::AddGeometry(smallBox(), "Temporary");
    Geometry* k = b::AddGeometry(smallBox(), "Kept");
    const unsigned int iK = k->ID();
    scene()->RemoveGeometry(t);
    // Deleting a geometry that was taken out makes the scene forget it, so Reset does not delete
    // it again, while k is still deleted there.
    delete t;  // the scene forgets it: no second delete at Reset
    scene()->RemoveGeometry(k);
    kernel()->Reset();
    EXPECT_EQ(Node::ByID(iK), nullptr);
}

TEST_F(HostTest, SceneMeshesAndCurves) {
    // CreateMesh returns an empty SubdivisionLevel with the given topology; the caller owns it and
    // deletes it.
    mudbox::Mesh* m = scene()->CreateMesh(mudbox::Topology::typeTriangular);
    ASSERT_NE(dynamic_cast<mudbox::SubdivisionLevel*>(m), nullptr);
    EXPECT_EQ(m->Type(), mudbox::Topology::typeTriangular);
    EXPECT_EQ(m->VertexCount(), 0u);
    delete m;

    auto* c1 = new mudbox::MudboxCurve;
    auto* c2 = new mudbox::MudboxCurve;
    const unsigned int i1 = c1->ID();
    scene()->AddCurve(c1);
    scene()->AddCurve(c2);
    scene()->SelectCurve(c1);
    scene()->SelectCurve(c2);
    EXPECT_EQ(scene()->SelectedCurveCount(), 2u);
    // Unlike RemoveGeometry, RemoveCurve deletes the curve at once and also drops it from the
    // selection.
    scene()->RemoveCurve(c1);
    EXPECT_EQ(Node::ByID(i1), nullptr);
    EXPECT_EQ(scene()->SelectedCurveCount(), 1u);
    EXPECT_EQ(scene()->CurveCount(), 1u);
    scene()->SelectCurve(c2, false);
    EXPECT_EQ(scene()->SelectedCurveCount(), 0u);
}

TEST_F(HostTest, GeometryOwnsItsLevels) {
    // A geometry made with no level and not added to the scene; the levels added to it become its
    // own.
    Geometry* g = b::MakeGeometry(nullptr, "Levels");
    auto* l1 = new mudbox::SubdivisionLevel;
    auto* l2 = new mudbox::SubdivisionLevel;
    const unsigned int i2 = l2->ID();
    g->AddLevel(l1);
    EXPECT_EQ(g->CurrentLevel(), l1);
    g->AddLevel(l2, false);
    g->SetCurrentLevel(l2);
    EXPECT_EQ(g->CurrentLevel(), l2);
    EXPECT_EQ(g->LevelCount(), 2u);
    g->SetVisible(false);
    g->SetLocked(true);
    EXPECT_FALSE(g->IsVisible());
    EXPECT_TRUE(g->IsLocked());
    // Deleting the geometry deletes its levels too, so l2's ID no longer resolves.
    delete g;
    EXPECT_EQ(Node::ByID(i2), nullptr);
}

TEST_F(HostTest, MenuItemsInOrdinalOrderAndTriggered) {
    mudbox::Interface* pInterface = kernel()->Interface();
    QMainWindow* pMain = pInterface->MainWindow();
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->windowTitle(), QStringLiteral("Mudbox"));
    EXPECT_EQ(pInterface->MainWindow(), pMain);

    // Menus stay on the main window across tests, so each run uses a new menu name to start from
    // an empty menu.
    static int iRun = 0;  // menus outlive a test: a fresh one per run
    const QString sMenu = QStringLiteral("HostTestMenu%1").arg(++iRun);
    EXPECT_EQ(pInterface->Menu(sMenu), nullptr);
    // Items are ordered by the ordinal (0 to 3), not by when they are added; a null or empty
    // submenu name puts the item at the top level, and "More" makes a submenu holding "Inner".
    pInterface->AddCallbackMenuItem(sMenu, QString(), "Third", callA, "", 2, false, 0);
    pInterface->AddCallbackMenuItem(sMenu, QString(), "First", callB, "", 0, false, 0);
    pInterface->AddCallbackMenuItem(sMenu, QLatin1String(""), "Second", callA, "", 1, false, 0);
    pInterface->AddCallbackMenuItem(sMenu, "More", "Inner", callB, "", 3, false, 0);
    QMenu* pMenu = pInterface->Menu(sMenu);
    ASSERT_NE(pMenu, nullptr);
    EXPECT_TRUE(pMain->menuBar()->actions().contains(pMenu->menuAction()));
    QStringList aLabels;
    for (QAction* a : pMenu->actions()) aLabels << a->text();
    EXPECT_EQ(aLabels, (QStringList{"First", "Second", "Third", "More"}));
    QMenu* pSub = pMenu->actions().last()->menu();
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(pSub->actions().size(), 1);

    g_iCalls = 0;
    // TriggerMenuItem also finds items inside submenus: "Second" runs callA (total 1) and "Inner"
    // runs callB (11); triggering the first QAction, "First", runs callB (21).
    EXPECT_TRUE(pInterface->TriggerMenuItem(sMenu, "Second"));
    EXPECT_EQ(g_iCalls, 1);
    EXPECT_TRUE(pInterface->TriggerMenuItem(sMenu, "Inner"));
    EXPECT_EQ(g_iCalls, 11);
    pMenu->actions().first()->trigger();  // a real QAction
    EXPECT_EQ(g_iCalls, 21);
    // An unknown item or an unknown menu is reported as false rather than thrown.
    EXPECT_FALSE(pInterface->TriggerMenuItem(sMenu, "Missing"));
    EXPECT_FALSE(pInterface->TriggerMenuItem("NoMenu", "First"));
}

TEST_F(HostTest, MessageBoxesAreRecorded) {
    mudbox::Interface* pInterface = kernel()->Interface();
    pInterface->MessageBox(mudbox::Interface::msgError, "Orvanta Error", "Please select 1 mesh curve.", 0, 0);
    pInterface->MessageBox(mudbox::Interface::msgInformation, "Note", "Done.", 0, 0);
    ASSERT_EQ(pInterface->Messages().size(), 2);
    // msgError is recorded with type value 3, and messages() lists the texts in the order they
    // were shown.
    EXPECT_EQ(pInterface->Messages()[0].iType, 3);
    EXPECT_EQ(pInterface->Messages()[0].sTitle, QStringLiteral("Orvanta Error"));
    EXPECT_EQ(messages(), (QStringList{"Please select 1 mesh curve.", "Done."}));
    pInterface->ClearMessages();
    EXPECT_TRUE(messages().isEmpty());
    // The counters count every call, one each here after ClearMessages.
    kernel()->ViewPort()->Redraw(mudbox::ViewPort::rtNormal, 0, 0, 0, 0);
    pInterface->RefreshUI();
    EXPECT_EQ(kernel()->ViewPort()->RedrawCount(), 1);
    EXPECT_EQ(pInterface->RefreshCount(), 1);
}
