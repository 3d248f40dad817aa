// Registration with the host, the "Orvanta" menu and the About window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <mudbox/mudbox.h>

#include "common/messages.h"
#include "shell/about.h"
#include "support/hosttest.h"

namespace {

mudbox::Plugin* orvanta() { return mudbox::Plugin::Find(msg::kPluginName); }

class ShellTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // A fatal failure here ends SetUp before Initialize is called through a null pointer, and
        // gtest then skips the test body.
        ASSERT_NE(orvanta(), nullptr);
        orvanta()->Initialize();  // runs once per process
    }
    static QMenu* menu() { return kernel()->Interface()->Menu(msg::kMenu); }
    // findChildren searches all descendants of the main window, so this counts every About that
    // exists under it, whether shown or hidden.
    static int aboutCount() { return kernel()->Interface()->MainWindow()->findChildren<About*>().size(); }
};

}  // namespace

TEST_F(ShellTest, DescriptorCarriesNameDescriptionAndBuildStamp) {
    mudbox::Plugin* p = orvanta();
    EXPECT_EQ(p->Name(), QString(msg::kPluginName));
    EXPECT_EQ(p->Description(), QString(msg::kPluginDescription));
    EXPECT_FALSE(p->Author().isEmpty());
    EXPECT_FALSE(p->URL().isEmpty());
    // As the compiler writes date and time, e.g. "Sep 30 2025 13:33:40" or "Sep  3 2025 09:05:00".
    const QString sStamp = p->BuildDate();
    // The stamp has the form "Mmm dd yyyy hh:mm:ss": 3 + 1 + 2 + 1 + 4 + 1 + 8 = 20 characters.
    EXPECT_EQ(sStamp.size(), 20);
    // "[ 0-9][0-9]" admits both a space-padded day such as " 3" and a two-digit day such as "30".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$"))
                    .match(sStamp)
                    .hasMatch())
        << sStamp.toStdString();
    EXPECT_TRUE(p->IsInitialized());
}

TEST_F(ShellTest, MenuHoldsTheFiveEntriesInOrderWithoutSubMenus) {
    QMenu* pMenu = menu();
    ASSERT_NE(pMenu, nullptr);
    QStringList aLabels;
    QList<int> aOrdinals;
    for (QAction* a : pMenu->actions()) {
        EXPECT_EQ(a->menu(), nullptr) << a->text().toStdString();
        aLabels << a->text();
        // An action without the "mudboxOrdinal" property reads as 0, so an extra or unordered
        // entry breaks the 0..4 sequence below.
        aOrdinals << a->property("mudboxOrdinal").toInt();
    }
    EXPECT_EQ(aOrdinals, QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(aLabels, QStringList({msg::kMenuZideRarez, msg::kMenuMeshExtract, msg::kMenuCurveSweep,
                                    msg::kMenuObjectAlign, msg::kMenuAbout}));
    // Initializing again adds nothing.
    orvanta()->Initialize();
    // A second Initialize must not append duplicate actions, so the count stays at the five
    // checked above.
    EXPECT_EQ(menu()->actions().size(), 5);
}

TEST_F(ShellTest, AboutOpensOneWindowAndShowsTheSameOneAfterClosing) {
    ASSERT_TRUE(kernel()->Interface()->TriggerMenuItem(msg::kMenu, msg::kMenuAbout));
    // sAbout is the static pointer that later triggers must keep reusing.
    About* pAbout = About::sAbout;
    ASSERT_NE(pAbout, nullptr);
    ASSERT_TRUE(kernel()->Interface()->TriggerMenuItem(msg::kMenu, msg::kMenuAbout));
    EXPECT_EQ(About::sAbout, pAbout);
    EXPECT_EQ(aboutCount(), 1);
    EXPECT_TRUE(pAbout->isVisible());
    EXPECT_EQ(pAbout->parentWidget(), kernel()->Interface()->MainWindow());
    EXPECT_TRUE(pAbout->windowFlags().testFlag(Qt::Window));
    EXPECT_TRUE(pAbout->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The window is given a size it would not otherwise have, so the reopen below can show that
    // the same object, with its state, comes back.
    pAbout->resize(600, 500);
    ASSERT_TRUE(pAbout->close());
    // Any deleteLater scheduled by close() is carried out here, so the checks below see whether
    // the window survived closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pAbout->isVisible());
    EXPECT_EQ(About::sAbout, pAbout);

    ASSERT_TRUE(kernel()->Interface()->TriggerMenuItem(msg::kMenu, msg::kMenuAbout));
    EXPECT_EQ(About::sAbout, pAbout);
    EXPECT_EQ(aboutCount(), 1);
    EXPECT_TRUE(pAbout->isVisible());
    EXPECT_EQ(pAbout->size(), QSize(600, 500));  // as it was left
}

TEST_F(ShellTest, AboutWindowHasItsTitleMinimumSizeAndLinks) {
    showAbout();
    About* pAbout = About::sAbout;
    ASSERT_NE(pAbout, nullptr);
    EXPECT_EQ(pAbout->objectName(), QStringLiteral("AboutForm"));
    EXPECT_EQ(pAbout->windowTitle(), QStringLiteral("About Orvanta"));
    EXPECT_EQ(pAbout->minimumSize(), QSize(430, 450));
    pAbout->resize(200, 100);
    // A resize below the minimum is clamped, so 200x100 becomes 430x450.
    EXPECT_EQ(pAbout->size(), QSize(430, 450));

    // findChild matches by objectName and searches recursively, so labels nested in layouts or the
    // scroll area are found.
    auto label = [&](const char* sName) { return pAbout->findChild<QLabel*>(QString::fromLatin1(sName)); };
    struct Top {
        const char* sName;
        QString sText;  // empty: only checked for holding a link
    };
    const Top aTop[] = {{"lbl_header", QStringLiteral("<h2>Orvanta</h2>")},
                        {"lbl_version", QStringLiteral("Version: 2026")},
                        {"lbl_orvanta_link", QString()},
                        {"lbl_copyright", QString()}};
    for (const Top& t : aTop) {
        QLabel* pLabel = label(t.sName);
        ASSERT_NE(pLabel, nullptr) << t.sName;
        EXPECT_EQ(pLabel->alignment(), Qt::AlignCenter) << t.sName;
        if (!t.sText.isEmpty()) {
            EXPECT_EQ(pLabel->text(), t.sText) << t.sName;
        }
        const bool bLink = pLabel->text().contains(QStringLiteral("<a "));
        // Exactly one of the four top labels, the Orvanta link, may contain an anchor.
        EXPECT_EQ(bLink, QLatin1String(t.sName) == QLatin1String("lbl_orvanta_link")) << t.sName;
    }
    QLabel* pLink = label("lbl_orvanta_link");
    EXPECT_TRUE(pLink->openExternalLinks());
    EXPECT_TRUE(pLink->text().contains(QStringLiteral("color:#0000ff")));
    EXPECT_TRUE(pLink->text().contains(QStringLiteral("underline")));

    QScrollArea* pScroll = pAbout->findChild<QScrollArea*>(QStringLiteral("scroll_description"));
    ASSERT_NE(pScroll, nullptr);
    EXPECT_TRUE(pScroll->widgetResizable());
    EXPECT_EQ(pScroll->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);"));
    QLabel* pDescription = label("lbl_description");
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(pDescription->parentWidget(), pScroll->widget());
    EXPECT_TRUE(pDescription->wordWrap());
    EXPECT_TRUE(pDescription->openExternalLinks());
    // Only the left and top bits are compared, so other alignment flags set on the label do not
    // matter.
    EXPECT_EQ(pDescription->alignment() & (Qt::AlignLeft | Qt::AlignTop), Qt::AlignLeft | Qt::AlignTop);
    const QString sText = pDescription->text();
    EXPECT_EQ(sText.count(QStringLiteral("<h3>")), 2);
    for (const char* sTool : {"ZoraZore", "VozeZori", "ZaroDuv", "OpenVDB"})
        EXPECT_TRUE(sText.contains(QStringLiteral("<b>%1</b>").arg(QLatin1String(sTool)))) << sTool;
    // At its smallest the panel scrolls vertically and wraps lines to its width.
    pAbout->resize(430, 450);
    // Processing events lets the layout run, so the scroll bars' ranges reflect the new size
    // before they are read.
    QCoreApplication::processEvents();
    // A positive vertical maximum means the description is taller than the viewport at 430x450,
    // while a zero horizontal maximum means word wrap keeps it within the width.
    EXPECT_GT(pScroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(pScroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(pDescription->width(), pScroll->viewport()->width());
    // Every link of the description is underlined blue.
    EXPECT_EQ(sText.count(QStringLiteral("<a href=")), 3);
    // Three style strings against three hrefs means each link carries its own underline and blue
    // colour.
    EXPECT_EQ(sText.count(QStringLiteral("text-decoration: underline; color:#0000ff;")), 3);
}
