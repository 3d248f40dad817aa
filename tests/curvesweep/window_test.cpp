// The Curve Sweep window and its form: defaults, single instance, and the slots that
// keep the form consistent while it is edited.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "common/messages.h"
#include "common/togglebutton.h"
#include "curvesweep/curvesweep.h"
#include "support/windowtest.h"

// The fixture is bound to the tool's class, its static instance pointer and the function that
// shows it; each test reaches the window as w and fetches form widgets by object name through
// child.
class CurveSweepWindow : public ToolWindowTest<CurveSweep, CurveSweep::sCurveSweep, showCurveSweep> {
protected:
    // Fills %1 with k, so row(3, "spin_taper_stops_stop_%1_position") gives
    // "spin_taper_stops_stop_3_position".
    QString row(int k, const char* sPattern) const { return QString::fromLatin1(sPattern).arg(k); }
};

// Checks the title, the dock setup, and each control's starting value, range and enabled state.
TEST_F(CurveSweepWindow, FreshFormHoldsItsDefaults) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Curve Sweep"));
    {
        // The form's size, as set before the window is first shown, grown where the
        // font needs more to show the whole form.
        CurveSweep* pUnshown = new CurveSweep(nullptr, Qt::Window);
        EXPECT_GE(pUnshown->width(), 250);
        EXPECT_GE(pUnshown->height(), 375);
        delete pUnshown;
        // Deleting the second window changed the static pointer, so it is set back to w for the
        // rest of the test.
        CurveSweep::sCurveSweep = w;  // the destructor forgets whichever window it held
    }
    EXPECT_TRUE(w->isFloating());
    EXPECT_EQ(w->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Without this, closing would only hide the window, and the menu test could not see it
    // destroyed and rebuilt.
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w->widget()->objectName(), QStringLiteral("CurveSweepForm"));

    auto* radius = child<QDoubleSpinBox>("dspin_radius");
    EXPECT_EQ(radius->value(), 10.0);
    EXPECT_EQ(radius->minimum(), 0.1);
    EXPECT_EQ(radius->maximum(), 1000.0);
    auto* sides = child<QSpinBox>("spin_sides");
    EXPECT_EQ(sides->value(), 8);
    EXPECT_EQ(sides->minimum(), 4);
    EXPECT_EQ(sides->maximum(), 100);
    // A step of 2 from the minimum 4 keeps the arrows on even counts; odd typed values are handled
    // when editing finishes, as tested below.
    EXPECT_EQ(sides->singleStep(), 2);
    auto* rotation = child<QSpinBox>("spin_rotation_offset");
    EXPECT_EQ(rotation->value(), 0);
    EXPECT_EQ(rotation->minimum(), -359);
    EXPECT_EQ(rotation->maximum(), 359);
    auto* offset = child<QDoubleSpinBox>("dspin_surface_offset");
    EXPECT_EQ(offset->value(), 0.0);
    EXPECT_EQ(offset->minimum(), -1000.0);
    EXPECT_EQ(offset->decimals(), 2);

    auto* type = child<QComboBox>("cbo_div_dist_type");
    // ASSERT stops here, so the item checks that follow never read indexes that do not exist.
    ASSERT_EQ(type->count(), 2);
    EXPECT_EQ(type->itemText(0), QStringLiteral("Even"));
    EXPECT_EQ(type->itemText(1), QStringLiteral("Curve Points"));
    EXPECT_EQ(type->currentIndex(), 0);
    auto* density = child<QSlider>("sldr_div_density");
    EXPECT_EQ(density->value(), 50);
    EXPECT_EQ(density->minimum(), 1);
    EXPECT_EQ(density->maximum(), 100);
    EXPECT_EQ(density->tickInterval(), 25);
    // The label shows the slider's value as text from the start, not only after the slider first
    // moves.
    EXPECT_EQ(child<QLabel>("lbl_div_density_value")->text(), QStringLiteral("50"));
    EXPECT_TRUE(density->isEnabled());
    EXPECT_EQ(child<QSpinBox>("spin_cap_divisions")->value(), 2);
    EXPECT_EQ(child<QSpinBox>("spin_cap_divisions")->minimum(), 2);
    EXPECT_EQ(child<QPushButton>("btn_sweep")->text(), QStringLiteral("Sweep Curve"));

    EXPECT_FALSE(child<ToggleButton>("tbtn_taper_header")->isToggleOn());
    // isVisibleTo(w) asks whether the group would show once w is shown, so the check holds whether
    // or not w is on screen.
    EXPECT_FALSE(child<QGroupBox>("grp_taper")->isVisibleTo(w));
    EXPECT_TRUE(child<QCheckBox>("chk_taper_smooth_on")->isChecked());
    // The first and last stops are checked but disabled, so they cannot be turned off, while their
    // factors stay editable with a maximum of 10, against 100 for the inner stops.
    for (const char* sEnd : {"first", "last"}) {
        const QString k = QString::fromLatin1(sEnd);
        auto* on = child<QCheckBox>("chk_taper_stops_stop_" + k + "_on");
        EXPECT_TRUE(on->isChecked());
        EXPECT_FALSE(on->isEnabled());
        auto* factor = child<QDoubleSpinBox>("dspin_taper_stops_stop_" + k + "_factor");
        EXPECT_EQ(factor->value(), 1.0);
        EXPECT_EQ(factor->maximum(), 10.0);
        EXPECT_TRUE(factor->isEnabled());
    }
    EXPECT_EQ(child<QLabel>("lbl_taper_stops_stop_first")->text(), QStringLiteral(" 0:"));
    EXPECT_EQ(child<QLabel>("lbl_taper_stops_stop_last")->text(), QStringLiteral("10:"));
    // The last stop's position is a fixed label, not a spin box.
    EXPECT_EQ(child<QLabel>("lbl_taper_stops_stop_last_position")->text(), QStringLiteral("100"));
    // The nine inner stops start unchecked, with positions 10 * k (stop 3 at 30) and their label,
    // position and factor all disabled.
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(child<QCheckBox>(row(k, "chk_taper_stops_stop_%1_on"))->isChecked());
        auto* label = child<QLabel>(row(k, "lbl_taper_stops_stop_%1"));
        // " %1:" pads each label to three characters, as " 0:" is padded against "10:".
        EXPECT_EQ(label->text(), QStringLiteral(" %1:").arg(k));
        EXPECT_FALSE(label->isEnabled());
        auto* position = child<QSpinBox>(row(k, "spin_taper_stops_stop_%1_position"));
        EXPECT_EQ(position->value(), 10 * k);
        EXPECT_FALSE(position->isEnabled());
        auto* factor = child<QDoubleSpinBox>(row(k, "dspin_taper_stops_stop_%1_factor"));
        EXPECT_EQ(factor->value(), 1.0);
        EXPECT_EQ(factor->maximum(), 100.0);
        EXPECT_FALSE(factor->isEnabled());
    }
}

TEST_F(CurveSweepWindow, MenuOpensOneWindowAndAClosedOneComesBackFresh) {
    mudbox::Plugin* pPlugin = mudbox::Plugin::Find(msg::kPluginName);
    ASSERT_NE(pPlugin, nullptr);
    // The plugin is initialized before its menu item is triggered, and the trigger must report
    // success.
    pPlugin->Initialize();
    ASSERT_TRUE(kernel()->Interface()->TriggerMenuItem(msg::kMenu, msg::kMenuCurveSweep));
    // The menu shows the window the fixture already holds rather than building a second one.
    EXPECT_EQ(CurveSweep::sCurveSweep, w);
    EXPECT_TRUE(w->isVisible());

    // A value other than the default 10, so that reading 10 again after reopening proves the form
    // was rebuilt.
    child<QDoubleSpinBox>("dspin_radius")->setValue(3.5);
    w->close();
    // With WA_DeleteOnClose, close schedules the deletion as a deferred event; sending those
    // events runs the destructor now, which clears sCurveSweep.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CurveSweep::sCurveSweep, nullptr);

    showCurveSweep();
    // The old w was deleted, so it is replaced by the window just shown.
    w = CurveSweep::sCurveSweep;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QDoubleSpinBox>("dspin_radius")->value(), 10.0);
}

TEST_F(CurveSweepWindow, SidesBecomeEvenWhenEditingFinishes) {
    struct Case {
        const char* sTyped;
        int iExpected;
    };
    // An odd entry drops to the even number below it ("7" to 6, "11" to 10, "99" to 98, "5" to the
    // minimum 4), and even entries stay as typed.
    const Case aCases[] = {{"7", 6}, {"5", 4}, {"99", 98}, {"4", 4}, {"8", 8}, {"100", 100}, {"11", 10}};
    auto* sides = child<QSpinBox>("spin_sides");
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sTyped);
        // Ctrl+A selects the current text so the typed digits replace it instead of being
        // appended.
        QTest::keyClick(sides, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(sides, QString::fromLatin1(c.sTyped));
        EXPECT_EQ(sides->value(), QString::fromLatin1(c.sTyped).toInt());  // not before the edit ends
        // Return finishes the edit, and the value is made even only then.
        QTest::keyClick(sides, Qt::Key_Return);
        EXPECT_EQ(sides->value(), c.iExpected);
    }
}

TEST_F(CurveSweepWindow, DensityLabelFollowsTheSlider) {
    auto* density = child<QSlider>("sldr_div_density");
    auto* value = child<QLabel>("lbl_div_density_value");
    // Both ends of the range, 1 and 100, and a value in between.
    for (int v : {1, 100, 37}) {
        density->setValue(v);
        EXPECT_EQ(value->text(), QString::number(v));
    }
}

TEST_F(CurveSweepWindow, CurvePointsDisableTheDensityControlsOnly) {
    auto* type = child<QComboBox>("cbo_div_dist_type");
    auto* density = child<QSlider>("sldr_div_density");
    // A value away from the default 50, so the check at the end shows that disabling and
    // re-enabling leave it alone.
    density->setValue(70);
    // Index 1 is "Curve Points": only the density label, slider and value label are disabled, and
    // the cap divisions stay enabled.
    type->setCurrentIndex(1);
    EXPECT_FALSE(child<QLabel>("lbl_div_density")->isEnabled());
    EXPECT_FALSE(density->isEnabled());
    EXPECT_FALSE(child<QLabel>("lbl_div_density_value")->isEnabled());
    EXPECT_TRUE(child<QSpinBox>("spin_cap_divisions")->isEnabled());
    EXPECT_TRUE(child<QLabel>("lbl_cap_divisions")->isEnabled());

    type->setCurrentIndex(0);
    EXPECT_TRUE(child<QLabel>("lbl_div_density")->isEnabled());
    EXPECT_TRUE(density->isEnabled());
    EXPECT_TRUE(child<QLabel>("lbl_div_density_value")->isEnabled());
    EXPECT_EQ(density->value(), 70);
}

TEST_F(CurveSweepWindow, EachStopRowFollowsItsOwnCheckBoxAndKeepsItsValues) {
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        auto* on = child<QCheckBox>(row(k, "chk_taper_stops_stop_%1_on"));
        auto* label = child<QLabel>(row(k, "lbl_taper_stops_stop_%1"));
        auto* position = child<QSpinBox>(row(k, "spin_taper_stops_stop_%1_position"));
        auto* factor = child<QDoubleSpinBox>(row(k, "dspin_taper_stops_stop_%1_factor"));
        on->setChecked(true);
        EXPECT_TRUE(label->isEnabled());
        EXPECT_TRUE(position->isEnabled());
        EXPECT_TRUE(factor->isEnabled());
        // Values unlike the defaults (10 * k and 1.0), so their survival after unchecking is
        // visible.
        position->setValue(33);
        factor->setValue(2.5);
        // Only row k changed.
        for (int other = k + 1; other <= 9; ++other) {
            // Rows after k have not been touched by this loop yet, so any of them being enabled
            // means row k's box reached another row.
            EXPECT_FALSE(child<QSpinBox>(row(other, "spin_taper_stops_stop_%1_position"))->isEnabled()) << other;
        }
        on->setChecked(false);
        EXPECT_FALSE(label->isEnabled());
        EXPECT_FALSE(position->isEnabled());
        EXPECT_FALSE(factor->isEnabled());
        EXPECT_EQ(position->value(), 33);
        EXPECT_EQ(factor->value(), 2.5);
    }
}

TEST_F(CurveSweepWindow, HeaderButtonFoldsTheTaperingSection) {
    auto* header = child<ToggleButton>("tbtn_taper_header");
    auto* group = child<QGroupBox>("grp_taper");
    auto* smooth = child<QCheckBox>("chk_taper_smooth_on");
    // Unchecked before folding, so the last check shows that folding and unfolding leave the
    // section's contents as they were.
    smooth->setChecked(false);
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_TRUE(header->isToggleOn());
    EXPECT_TRUE(group->isVisibleTo(w));
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_FALSE(header->isToggleOn());
    EXPECT_FALSE(group->isVisibleTo(w));
    EXPECT_FALSE(smooth->isChecked());
}
