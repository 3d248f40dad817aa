// The ZideRarez window: one instance, its form, fresh defaults, objects A and B.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QSpinBox>

#include "common/messages.h"
#include "windowfixture.h"

using mudbox::Geometry;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

Geometry* closedBox(const QString& sName) {
    return builders::AddGeometry(builders::BoxMesh(Vector(2, 2, 2), 1, builders::Faces::Quads), sName);
}

void selectOnly(const QList<Geometry*>& aGeometries) {
    mudbox::TheKernel()->Scene()->ClearGeometrySelection();
    for (Geometry* g : aGeometries) mudbox::TheKernel()->Scene()->SelectGeometry(g);
}

TEST_F(ZideWindowTest, MenuOpensOneFloatingWindow) {
    // Deletes the window the fixture opened, so the menu item below has to make a new one rather
    // than show an existing one.
    delete ZideRarez::sZideRarez;
    mudbox::Plugin* pPlugin = mudbox::Plugin::Find("Orvanta");
    ASSERT_NE(pPlugin, nullptr);
    pPlugin->Initialize();
    mudbox::Interface* pInterface = kernel()->Interface();
    ASSERT_TRUE(pInterface->TriggerMenuItem("Orvanta", "ZideRarez"));
    // Points the fixture's w at the window the menu made, so the checks below and the fixture's
    // own use of w see that instance.
    w = ZideRarez::sZideRarez;
    ASSERT_NE(w, nullptr);
    // A second trigger must bring back the same window: the static pointer stays w and the main
    // window still has exactly one ZideRarez child.
    ASSERT_TRUE(pInterface->TriggerMenuItem("Orvanta", "ZideRarez"));
    EXPECT_EQ(ZideRarez::sZideRarez, w);
    EXPECT_EQ(pInterface->MainWindow()->findChildren<ZideRarez*>().size(), 1);
    EXPECT_EQ(w->parent(), pInterface->MainWindow());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isFloating());
    EXPECT_EQ(w->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    EXPECT_EQ(w->windowTitle(), "ZideRarez");
    EXPECT_EQ(w->widget()->objectName(), "ZideRarezForm");
}

TEST_F(ZideWindowTest, FormCarriesItsTexts) {
    const struct {
        const char* sName;
        const char* sText;
    } aTexts[] = {
        {"grp_settings", "Settings"},
        {"lbl_density", "Density Level:"},
        {"chk_replace", "Replace Source Objects"},
        {"grp_zorazore", "ZoraZore (active object)"},
        {"btn_zorazore", "ZoraZore"},
        {"grp_zaroduv", "ZaroDuv (active object)"},
        {"lbl_zaroduv_mirror", "Mirror:"},
        {"chk_zaroduv_split", "Split Only"},
        {"btn_zaroduv", "ZaroDuv with Curve"},
        {"grp_vozezori", "VozeZori"},
        {"lbl_obj_A_header", "Object A"},
        {"btn_add_obj_A", "+"},
        {"btn_clear_obj_A", "-"},
        {"lbl_obj_A_name", msg::kNoObjectLabel},
        {"lbl_obj_B", "Object B"},
        {"btn_add_obj_B", "+"},
        {"btn_clear_obj_B", "-"},
        {"lbl_obj_B_name", msg::kNoObjectLabel},
        {"btn_bool_union", "Union"},
        {"btn_bool_difference", "Difference"},
        {"btn_bool_intersection", "Intersection"},
    };
    // Each widget is found by object name, and its visible text is read as a title for group boxes
    // and as text for labels and buttons; any other type leaves the text empty, so the comparison
    // fails.
    for (const auto& t : aTexts) {
        QObject* p = w->findChild<QObject*>(QString::fromLatin1(t.sName));
        ASSERT_NE(p, nullptr) << t.sName;
        QString sText;
        if (auto* g = qobject_cast<QGroupBox*>(p)) sText = g->title();
        else if (auto* l = qobject_cast<QLabel*>(p)) sText = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(p)) sText = b->text();
        EXPECT_EQ(sText.toStdString(), t.sText) << t.sName;
    }
    // The mirror choices must be these four in this order; index 3 (XY) is the one the reopen test
    // sets away from its default.
    QComboBox* pMirror = child<QComboBox>("cbo_zaroduv_mirror");
    ASSERT_EQ(pMirror->count(), 4);
    EXPECT_EQ(pMirror->itemText(0), "None");
    EXPECT_EQ(pMirror->itemText(1), "X");
    EXPECT_EQ(pMirror->itemText(2), "Y");
    EXPECT_EQ(pMirror->itemText(3), "XY");
    QSpinBox* pDensity = child<QSpinBox>("spin_density");
    EXPECT_EQ(pDensity->minimum(), 1);
    EXPECT_EQ(pDensity->maximum(), 10);
    // Equal minimum and maximum sizes pin the four "+" and "-" buttons at exactly 24 by 24.
    for (const char* s : {"btn_add_obj_A", "btn_clear_obj_A", "btn_add_obj_B", "btn_clear_obj_B"}) {
        EXPECT_EQ(child<QWidget>(s)->minimumSize(), QSize(24, 24)) << s;
        EXPECT_EQ(child<QWidget>(s)->maximumSize(), QSize(24, 24)) << s;
    }
}

// Closing discards the window; the next one starts from the form's defaults.
TEST_F(ZideWindowTest, ReopenedWindowHasFreshDefaults) {
    // Every setting is moved off its default and A is chosen, so that each reset after reopening
    // can be seen.
    Geometry* g = closedBox("Box");
    selectOnly({g});
    child<QSpinBox>("spin_density")->setValue(7);
    child<QCheckBox>("chk_replace")->setChecked(false);
    child<QComboBox>("cbo_zaroduv_mirror")->setCurrentIndex(3);
    child<QCheckBox>("chk_zaroduv_split")->setChecked(true);
    click("btn_add_obj_A");
    ASSERT_EQ(w->refObjectA(), g);

    w->close();
    // The window only goes away once the pending deletions run; after that the static pointer must
    // be null and showZideRarez has to build a new window.
    flushDeletes();
    EXPECT_EQ(ZideRarez::sZideRarez, nullptr);
    showZideRarez();
    w = ZideRarez::sZideRarez;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QSpinBox>("spin_density")->value(), 1);
    EXPECT_TRUE(child<QCheckBox>("chk_replace")->isChecked());
    EXPECT_EQ(child<QComboBox>("cbo_zaroduv_mirror")->currentIndex(), 0);
    EXPECT_FALSE(child<QCheckBox>("chk_zaroduv_split")->isChecked());
    EXPECT_EQ(w->refObjectA(), nullptr);
    EXPECT_EQ(child<QLabel>("lbl_obj_A_name")->text(), msg::kNoObjectLabel);
    EXPECT_FALSE(child<QLabel>("lbl_obj_A_name")->isEnabled());
}

// "+" takes the one selected closed object and shows its name; refusals change nothing;
// "-" forgets it. The same object may be both A and B.
TEST_F(ZideWindowTest, PlusAndMinusChooseAndForgetObjects) {
    Geometry* pBox = closedBox("Box");
    Geometry* pOther = closedBox("Other");
    Geometry* pSheet = builders::AddGeometry(builders::GridMesh(2, 2, 1, 1, builders::Faces::Quads), "Sheet");
    QLabel* pLabelA = child<QLabel>("lbl_obj_A_name");
    QLabel* pLabelB = child<QLabel>("lbl_obj_B_name");

    // A is set first so each refusal below can show that an earlier choice survives it.
    selectOnly({pBox});
    click("btn_add_obj_A");
    EXPECT_EQ(w->refObjectA(), pBox);
    EXPECT_EQ(pLabelA->text(), "Box");
    EXPECT_TRUE(pLabelA->isEnabled());

    const struct {
        QList<Geometry*> aSelection;
        const char* sMessage;
    } aRefusals[] = {
        {{}, msg::kSelectOneObject},
        {{pBox, pOther}, msg::kSelectOneObject},
        {{pSheet}, msg::kGeometryNotClosed},
    };
    // Each refusal presses both "+" buttons, so it yields the same message twice, while A keeps
    // the box and B stays unset with a disabled label.
    for (const auto& r : aRefusals) {
        kernel()->Interface()->ClearMessages();
        selectOnly(r.aSelection);
        click("btn_add_obj_A");
        click("btn_add_obj_B");
        EXPECT_EQ(messages(), QStringList() << r.sMessage << r.sMessage);
        EXPECT_EQ(w->refObjectA(), pBox);
        EXPECT_EQ(pLabelA->text(), "Box");
        EXPECT_EQ(w->refObjectB(), nullptr);
        EXPECT_EQ(pLabelB->text(), msg::kNoObjectLabel);
        EXPECT_FALSE(pLabelB->isEnabled());
    }

    // B takes the same box that A holds, which "+" allows.
    kernel()->Interface()->ClearMessages();
    selectOnly({pBox});
    click("btn_add_obj_B");
    EXPECT_EQ(w->refObjectB(), pBox);
    EXPECT_EQ(pLabelB->text(), "Box");
    EXPECT_TRUE(messages().isEmpty());

    // Clearing A leaves B untouched, and each "-" both unsets the object and disables its label.
    click("btn_clear_obj_A");
    EXPECT_EQ(w->refObjectA(), nullptr);
    EXPECT_EQ(pLabelA->text(), msg::kNoObjectLabel);
    EXPECT_FALSE(pLabelA->isEnabled());
    EXPECT_EQ(w->refObjectB(), pBox);
    click("btn_clear_obj_B");
    EXPECT_EQ(w->refObjectB(), nullptr);
    EXPECT_FALSE(pLabelB->isEnabled());
}

// An object that left the scene, or was deleted, counts as unset.
TEST_F(ZideWindowTest, ObjectThatLeftTheSceneIsUnset) {
    Geometry* pA = closedBox("Ball");
    Geometry* pB = closedBox("Cube");
    selectOnly({pA});
    click("btn_add_obj_A");
    selectOnly({pB});
    click("btn_add_obj_B");

    // Removing A from the scene unsets it and resets its label straight away, with no button
    // press.
    scene()->RemoveGeometry(pA);
    EXPECT_EQ(w->refObjectA(), nullptr);
    EXPECT_EQ(child<QLabel>("lbl_obj_A_name")->text(), msg::kNoObjectLabel);
    EXPECT_FALSE(child<QLabel>("lbl_obj_A_name")->isEnabled());
    // Adding the same geometry back does not bring the choice back; B is not affected by A's
    // removal.
    scene()->AddGeometry(pA, false);  // back in the scene: still forgotten
    EXPECT_EQ(w->refObjectA(), nullptr);
    EXPECT_EQ(w->refObjectB(), pB);

    // After the reset deletes the geometry, B reads as unset and its label shows the no-object
    // text.
    kernel()->Reset();  // deletes every geometry
    EXPECT_EQ(w->refObjectB(), nullptr);
    EXPECT_EQ(child<QLabel>("lbl_obj_B_name")->text(), msg::kNoObjectLabel);
}

}  // namespace
