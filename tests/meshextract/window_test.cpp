// The Mesh Extract window: its form, its single instance, a fresh form after closing.
#include <QDoubleSpinBox>
#include <algorithm>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>

#include "common/messages.h"
#include "meshextract/meshextract.h"
#include "support/hosttest.h"

class ExtractWindow : public HostTest {
protected:
    void TearDown() override {
        // Deleting a null pointer does nothing, so a test that already deleted the window needs no
        // special case; the second test shows that deletion also clears sMeshExtract, so each test
        // starts with no window.
        delete MeshExtract::sMeshExtract;
        HostTest::TearDown();
    }
};

TEST_F(ExtractWindow, OpensFloatingWithTheFormsValues) {
    // Opens through the real menu path: the plugin is looked up by its name and initialized before
    // the menu item is triggered, and TriggerMenuItem returning true means the entry was found.
    mudbox::Plugin* pPlugin = mudbox::Plugin::Find(msg::kPluginName);
    ASSERT_NE(pPlugin, nullptr);
    pPlugin->Initialize();
    ASSERT_TRUE(kernel()->Interface()->TriggerMenuItem(msg::kMenu, msg::kMenuMeshExtract));
    MeshExtract* w = MeshExtract::sMeshExtract;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), kernel()->Interface()->MainWindow());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Mesh Extract"));
    // 250 x 108 asked for, grown where the font needs more to show the whole form.
    EXPECT_GE(w->height(), 108);
    // Example: if the font makes the form need 280 pixels, the width must be at least 280;
    // otherwise it must be at least 250.
    EXPECT_GE(w->width(), std::max(250, w->minimumSizeHint().width()));
    EXPECT_TRUE(w->isFloating());
    EXPECT_EQ(w->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Closing destroys the window, which is why the second test can stand in for closing with a
    // plain delete.
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w->widget()->objectName(), QStringLiteral("MeshExtractForm"));

    auto* pSpin = w->findChild<QDoubleSpinBox*>(QStringLiteral("dspin_thickness"));
    ASSERT_NE(pSpin, nullptr);
    EXPECT_EQ(pSpin->decimals(), 3);
    EXPECT_DOUBLE_EQ(pSpin->minimum(), 0.01);
    EXPECT_DOUBLE_EQ(pSpin->maximum(), 100.0);
    EXPECT_DOUBLE_EQ(pSpin->value(), 1.0);
    EXPECT_EQ(w->findChild<QGroupBox*>(QStringLiteral("grp_settings"))->title(), QStringLiteral("Settings"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lbl_thickness"))->text(), QStringLiteral("Thickness:"));
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("btn_extract"))->text(), QStringLiteral("Extract"));
    auto* pScroll = w->findChild<QScrollArea*>(QStringLiteral("scroll_area"));
    ASSERT_NE(pScroll, nullptr);
    EXPECT_EQ(pScroll->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(pScroll->widgetResizable());
}

TEST_F(ExtractWindow, OneInstanceAndAFreshFormAfterClosing) {
    showMeshExtract();
    MeshExtract* w = MeshExtract::sMeshExtract;
    showMeshExtract();
    // Showing again reuses the existing window rather than making a second one.
    EXPECT_EQ(MeshExtract::sMeshExtract, w);
    EXPECT_TRUE(w->isVisible());

    w->findChild<QDoubleSpinBox*>(QStringLiteral("dspin_thickness"))->setValue(7.5);
    delete w;  // what closing does, without waiting for the event loop
    EXPECT_EQ(MeshExtract::sMeshExtract, nullptr);
    showMeshExtract();
    ASSERT_NE(MeshExtract::sMeshExtract, nullptr);
    // 7.5 was set on the old form; reading 1.0, the default, shows the reopened window built a new
    // form and carried nothing over.
    EXPECT_DOUBLE_EQ(MeshExtract::sMeshExtract->findChild<QDoubleSpinBox*>(QStringLiteral("dspin_thickness"))->value(), 1.0);
}
