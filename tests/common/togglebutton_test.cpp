// ToggleButton: glyphs while held and after release, state, one signal per click.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "common/togglebutton.h"

namespace {

// The three texts the button shows: the collapsed glyph when off, the expanded glyph when on, and
// the pressed glyph while the mouse button is held, whatever the state.
const QString kCollapsed = QString(QChar(0x25B6));
const QString kExpanded = QString(QChar(0x25BC));
const QString kPressed = QString(QChar(0x25C0));

}  // namespace

// The button shows only a text glyph. It is flat with no border from its style sheet and has no
// icon.
TEST(ToggleButton, StartsOffAsAFlatBorderlessCollapsedGlyph) {
    ToggleButton b(nullptr);
    EXPECT_FALSE(b.isToggleOn());
    EXPECT_EQ(b.text(), kCollapsed);
    EXPECT_TRUE(b.isFlat());
    EXPECT_EQ(b.styleSheet(), QStringLiteral("QPushButton { border: 0px }"));
    EXPECT_TRUE(b.icon().isNull());
}

TEST(ToggleButton, EachClickFlipsOnReleaseAndSignalsOnce) {
    ToggleButton b(nullptr);
    // QTest presses at the widget's centre, so the button needs a size for the press and release
    // to land inside it.
    b.resize(20, 20);
    QSignalSpy spy(&b, &ToggleButton::toggleChanged);
    QList<bool> aSeen;
    QObject::connect(&b, &ToggleButton::toggleChanged, [&] { aSeen << b.isToggleOn(); });

    // A press alone changes only the glyph. The state flips and the signal fires on release, once
    // per click.
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_EQ(b.text(), kPressed);
    EXPECT_FALSE(b.isToggleOn());
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_EQ(b.text(), kExpanded);
    EXPECT_TRUE(b.isToggleOn());
    EXPECT_EQ(spy.count(), 1);

    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_EQ(b.text(), kPressed);
    EXPECT_TRUE(b.isToggleOn());
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_EQ(b.text(), kCollapsed);
    EXPECT_FALSE(b.isToggleOn());
    EXPECT_EQ(spy.count(), 2);

    // A receiver reads the state the button has just entered.
    EXPECT_EQ(aSeen, (QList<bool>{true, false}));
}
