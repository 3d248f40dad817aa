/*
 * Tests the Object Align window by clicking its buttons with QTest, as a user would. The fixture
 * opens the window before each test and closes it afterwards, flushing deferred deletions so
 * sObjectAlign is cleared before the next test. A target is chosen through "+" with exactly one
 * object selected. The X, Y, Z and XYZ buttons then snap the selected objects, or the active
 * object when nothing is selected, to the target or to the origin. The tests check positions, undo
 * entries, viewport redraw and interface refresh counts, the target label, and the messages shown
 * when a snap or a choice is refused.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <limits>

#include "common/messages.h"
#include "aligntest.h"
#include "objectalign/objectalign.h"

using mudbox::Vector;

namespace {

class ObjectAlignTest : public AlignTest {
protected:
    void SetUp() override {
        AlignTest::SetUp();
        showObjectAlign();
        // Asserted in SetUp so that a window which failed to open stops the test before any helper
        // uses it.
        ASSERT_NE(ObjectAlign::sObjectAlign, nullptr);
    }
    void TearDown() override {
        closeWindow();
        AlignTest::TearDown();
    }

    static void closeWindow() {
        if (ObjectAlign::sObjectAlign) ObjectAlign::sObjectAlign->close();
        // Sending the posted DeferredDelete events runs any deletion queued by closing, so the
        // next show builds a new window; ReopenedWindowStartsWithoutTarget checks this through the
        // null sObjectAlign.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static ObjectAlign* window() { return ObjectAlign::sObjectAlign; }
    static QLabel* label() { return window()->findChild<QLabel*>("lbl_align_target_name"); }
    static void click(const char* sButton) {
        QPushButton* p = window()->findChild<QPushButton*>(sButton);
        // An ASSERT in a void helper only returns from the helper; the button name is streamed so
        // the failure says which button was missing.
        ASSERT_NE(p, nullptr) << sButton;
        QTest::mouseClick(p, Qt::LeftButton);
    }
    // Chooses g as the target through "+" (g alone selected), then clears the selection.
    static void chooseTarget(mudbox::Geometry* g) {
        select({g});
        click("btn_add_align_target");
        // Clearing the selection leaves each test to pick what it snaps, so the target is not
        // moved by accident.
        scene()->ClearGeometrySelection();
    }
    static void resetCounts() {
        // Zeroes both counters so a later check counts only what the next click does.
        kernel()->ViewPort()->ResetCounts();
        kernel()->Interface()->ResetCounts();
    }
    static void expectNoTargetLabel() {
        EXPECT_EQ(label()->text(), msg::kNoAlignTargetLabel);
        EXPECT_FALSE(label()->isEnabled());
    }
};

TEST_F(ObjectAlignTest, FreshWindowHasFormTitleSizeAndNoTarget) {
    EXPECT_EQ(window()->windowTitle(), "Object Align");
    // the form's 250 x 170, grown where the font and the buttons need more to show the
    // whole form
    EXPECT_GE(window()->height(), 170);
    EXPECT_GE(window()->width(), qMax(250, window()->minimumSizeHint().width()));
    EXPECT_EQ(window()->widget()->objectName(), "ObjectAlignForm");
    EXPECT_TRUE(window()->isFloating());
    EXPECT_EQ(window()->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    expectNoTargetLabel();
}

TEST_F(ObjectAlignTest, EachSnapButtonMovesTheSelectedObjectOnItsAxis) {
    const struct {
        const char* sButton;
        Vector vExpected;
    } aCases[] = {
        {"btn_align_target_X", Vector(7, 2, 3)},  {"btn_align_target_Y", Vector(1, 8, 3)},
        {"btn_align_target_Z", Vector(1, 2, 9)},  {"btn_align_target_XYZ", Vector(7, 8, 9)},
        {"btn_align_origin_X", Vector(0, 2, 3)},  {"btn_align_origin_Y", Vector(1, 0, 3)},
        {"btn_align_origin_Z", Vector(1, 2, 0)},  {"btn_align_origin_XYZ", Vector(0, 0, 0)},
    };
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    mudbox::Geometry* g = addObject("A", Vector(1, 2, 3));
    chooseTarget(t);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sButton);
        select({g});
        resetCounts();
        // Compared with the count before the click, so each snap must add exactly one entry.
        const int iUndo = kernel()->UndoCount();
        click(c.sButton);
        EXPECT_EQ(position(g), c.vExpected);
        EXPECT_EQ(position(t), Vector(7, 8, 9));
        EXPECT_EQ(kernel()->UndoCount(), iUndo + 1);
        // once by the operation, once more by the window afterwards
        EXPECT_EQ(kernel()->ViewPort()->RedrawCount(), 2);
        EXPECT_EQ(kernel()->Interface()->RefreshCount(), 2);
        // Undo puts g back at (1,2,3), so every case snaps from the same start.
        ASSERT_TRUE(kernel()->Undo());
        EXPECT_EQ(position(g), Vector(1, 2, 3));
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ObjectAlignTest, TargetChoiceMessagesKeepEarlierTarget) {
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    mudbox::Geometry* b = addObject("B", Vector(4, 5, 6));
    chooseTarget(t);
    EXPECT_EQ(label()->text(), "Target");
    EXPECT_TRUE(label()->isEnabled());

    scene()->ClearGeometrySelection();
    // "+" is pressed with nothing selected and then with two objects selected; each gives
    // kSelectOneObject, and the label keeps the first target.
    click("btn_add_align_target");
    select({a, b});
    click("btn_add_align_target");
    EXPECT_EQ(messages(), QStringList({msg::kSelectOneObject, msg::kSelectOneObject}));
    EXPECT_EQ(label()->text(), "Target");
    EXPECT_TRUE(label()->isEnabled());

    // the earlier target is still the one snapped to
    click("btn_align_target_X");
    EXPECT_EQ(position(a), Vector(7, 2, 3));
    // Both selected objects take the target's x of 7 and keep their own y and z.
    EXPECT_EQ(position(b), Vector(7, 5, 6));
}

TEST_F(ObjectAlignTest, SnapMessagesLeaveSceneAndViewportAlone) {
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));

    // without a target, even with a selection
    select({a});
    resetCounts();
    click("btn_align_target_XYZ");
    EXPECT_EQ(messages(), QStringList{msg::kAddAlignTarget});

    // "-" without a target: no message, label reset
    click("btn_clear_align_target");
    EXPECT_EQ(messages().size(), 1);
    expectNoTargetLabel();

    // a target but nothing selected and nothing active
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    chooseTarget(t);
    scene()->SetActiveGeometry(nullptr);
    kernel()->Interface()->ClearMessages();
    resetCounts();
    click("btn_align_target_X");
    click("btn_align_origin_X");
    // The origin button needs no target but still needs an object, so both clicks give the same
    // message.
    EXPECT_EQ(messages(), QStringList({msg::kSelectObjectToAlign, msg::kSelectObjectToAlign}));

    // A refused snap neither redraws the viewport nor adds an undo entry.
    EXPECT_EQ(kernel()->ViewPort()->RedrawCount(), 0);
    EXPECT_EQ(kernel()->UndoCount(), 0);
    EXPECT_EQ(position(a), Vector(1, 2, 3));
    EXPECT_EQ(position(t), Vector(7, 8, 9));
}

TEST_F(ObjectAlignTest, WithNothingSelectedOnlyTheActiveObjectMoves) {
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    mudbox::Geometry* b = addObject("B", Vector(4, 5, 6));
    chooseTarget(t);
    scene()->SetActiveGeometry(b);
    click("btn_align_target_Y");
    // With nothing selected, only the active object b takes y = 8; a, which is not active, stays
    // put.
    EXPECT_EQ(position(b), Vector(4, 8, 6));
    EXPECT_EQ(position(a), Vector(1, 2, 3));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ObjectAlignTest, SelectedTargetStaysOtherSnapsUndoRestoresBoth) {
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    chooseTarget(t);
    select({t, a});
    click("btn_align_target_XYZ");
    EXPECT_EQ(position(t), Vector(7, 8, 9));
    // The target is snapped to its own position, so it does not move.
    EXPECT_EQ(position(a), Vector(7, 8, 9));

    // both were recorded: moving the target afterwards and undoing puts it back too
    t->Transformation()->SetPosition(Vector(0, 0, 1));
    ASSERT_TRUE(kernel()->Undo());
    EXPECT_EQ(position(t), Vector(7, 8, 9));
    EXPECT_EQ(position(a), Vector(1, 2, 3));
}

TEST_F(ObjectAlignTest, TargetIsReadWhereItStandsAndLabelKeepsItsOldName) {
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    chooseTarget(t);
    t->Transformation()->SetPosition(Vector(-2, -3, -4));
    t->SetName("Renamed");
    select({a});
    click("btn_align_target_XYZ");
    // The target's position is read at the time of the click, so a goes to (-2,-3,-4), where the
    // target now stands; the label keeps the name read when "+" was pressed.
    EXPECT_EQ(position(a), Vector(-2, -3, -4));
    EXPECT_EQ(label()->text(), "Target");

    chooseTarget(t);
    // Choosing the target again reads its current name.
    EXPECT_EQ(label()->text(), "Renamed");
}

TEST_F(ObjectAlignTest, SnapToOriginNeedsNoTarget) {
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    select({a});
    click("btn_align_origin_XYZ");
    // An origin snap with no target chosen gives no message, and the label still shows the unset
    // text.
    EXPECT_EQ(position(a), Vector(0, 0, 0));
    EXPECT_TRUE(messages().isEmpty());
    expectNoTargetLabel();
}

TEST_F(ObjectAlignTest, ReopenedWindowStartsWithoutTarget) {
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    chooseTarget(t);
    closeWindow();
    // Closing destroys the window and clears sObjectAlign, so the reopened window has no memory of
    // the target.
    EXPECT_EQ(ObjectAlign::sObjectAlign, nullptr);

    showObjectAlign();
    ASSERT_NE(window(), nullptr);
    expectNoTargetLabel();
    select({a});
    click("btn_align_target_X");
    EXPECT_EQ(messages(), QStringList{msg::kAddAlignTarget});
    EXPECT_EQ(position(a), Vector(1, 2, 3));
}

TEST_F(ObjectAlignTest, SecondMenuChoiceKeepsTheOneWindow) {
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    chooseTarget(t);
    ObjectAlign* pFirst = window();
    showObjectAlign();
    // A second show keeps the same window and the target chosen in it.
    EXPECT_EQ(window(), pFirst);
    EXPECT_EQ(label()->text(), "Target");
}

// A target taken out of the scene, or deleted, counts as no target: it is never read
// and the label goes back to its unset text.
TEST_F(ObjectAlignTest, TargetThatLeftTheSceneCountsAsNone) {
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    chooseTarget(t);
    scene()->RemoveGeometry(t);
    select({a});
    click("btn_align_target_X");
    EXPECT_EQ(messages(), QStringList{msg::kAddAlignTarget});
    EXPECT_EQ(position(a), Vector(1, 2, 3));
    expectNoTargetLabel();

    // back in the scene it is still forgotten until "+" again
    scene()->AddGeometry(t);
    select({a});
    click("btn_align_target_X");
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(position(a), Vector(1, 2, 3));
}

TEST_F(ObjectAlignTest, DeletedTargetCountsAsNone) {
    chooseTarget(addObject("Target", Vector(7, 8, 9)));
    kernel()->Reset();  // deletes every geometry the scene held
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    select({a});
    click("btn_align_target_XYZ");
    EXPECT_EQ(messages(), QStringList{msg::kAddAlignTarget});
    EXPECT_EQ(position(a), Vector(1, 2, 3));
    expectNoTargetLabel();
}

TEST_F(ObjectAlignTest, RefusedMemoryEndsInOneErrorBoxSceneUnchanged) {
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    select({a});
    // The limit is set one unit above what is already in use, so the snap's own allocations are
    // refused; the snap then ends in a single message, a unmoved and no undo entry.
    mudbox::MemoryAccount::SetLimit(mudbox::MemoryAccount::InUse() + 1);
    click("btn_align_origin_XYZ");
    mudbox::MemoryAccount::SetLimit(0);
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(position(a), Vector(1, 2, 3));
    EXPECT_EQ(kernel()->UndoCount(), 0);
}

}  // namespace

TEST_F(ObjectAlignTest, NonFiniteTargetCoordinateIsRefusedWhereASnapWouldCopyIt) {
    const float fNaN = std::numeric_limits<float>::quiet_NaN(), fInf = std::numeric_limits<float>::infinity();
    const struct {
        Vector vTarget;
        const char* sButton;
        bool bRefused;
    } aCases[] = {
        {Vector(fNaN, 8, 9), "btn_align_target_X", true},   {Vector(7, fInf, 9), "btn_align_target_Y", true},
        {Vector(7, 8, -fInf), "btn_align_target_Z", true},  {Vector(7, 8, fNaN), "btn_align_target_XYZ", true},
        {Vector(fInf, 8, fNaN), "btn_align_target_XYZ", true},
        // only the coordinate a snap copies counts
        {Vector(7, fNaN, fInf), "btn_align_target_X", false},
    };
    mudbox::Geometry* t = addObject("Target", Vector(7, 8, 9));
    mudbox::Geometry* a = addObject("A", Vector(1, 2, 3));
    mudbox::Geometry* b = addObject("B", Vector(4, 5, 6));
    chooseTarget(t);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sButton);
        // The target is moved for each case but stays chosen, so each click reads the new
        // position.
        t->Transformation()->SetPosition(c.vTarget);
        select({a, b});
        kernel()->Interface()->ClearMessages();
        resetCounts();
        // Both counts are taken so a refused snap is shown to leave the undo and redo histories as
        // they were.
        const int iUndo = kernel()->UndoCount(), iRedo = kernel()->RedoCount();
        click(c.sButton);
        // Example for the last case: the X button copies only x, which is 7, so a goes to (7,2,3)
        // and b to (7,5,6) despite the NaN y and the infinite z.
        if (!c.bRefused) {
            EXPECT_TRUE(messages().isEmpty());
            EXPECT_EQ(position(a), Vector(7, 2, 3));
            // Undoing the accepted case returns a and b to their starting positions, which the
            // final check relies on.
            ASSERT_TRUE(kernel()->Undo());
            continue;
        }
        EXPECT_EQ(messages(), QStringList{msg::kAlignTargetNotFinite});
        EXPECT_EQ(position(a), Vector(1, 2, 3));
        EXPECT_EQ(position(b), Vector(4, 5, 6));
        EXPECT_EQ(kernel()->UndoCount(), iUndo);
        EXPECT_EQ(kernel()->RedoCount(), iRedo);
        EXPECT_EQ(kernel()->ViewPort()->RedrawCount(), 0);
        // the target stays chosen
        EXPECT_EQ(label()->text(), "Target");
    }
    EXPECT_EQ(position(a), Vector(1, 2, 3));
}
