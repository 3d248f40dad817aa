/*
 * A flat, borderless button that listens to its own signals. A press shows the held glyph, and a
 * release flips the state and emits toggleChanged.
 */
#include "common/togglebutton.h"

ToggleButton::ToggleButton(QWidget* pParent)
    : QPushButton(pParent),
      on(false),
      expandedText(QChar(0x25BC)),
      collapsedText(QChar(0x25B6)),
      pressedText(QChar(0x25C0)) {
    setText(collapsedText);
    setFlat(true);
    setStyleSheet(QStringLiteral("QPushButton { border: 0px }"));
    connect(this, &QAbstractButton::pressed, this, &ToggleButton::pressToggle);
    connect(this, &QAbstractButton::released, this, &ToggleButton::releaseToggle);
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::pressToggle() { setText(pressedText); }

void ToggleButton::releaseToggle() {
    // The text is chosen from the state before the flip: off becomes on and shows the expanded
    // glyph.
    setText(on ? collapsedText : expandedText);
    on = !on;
    Q_EMIT toggleChanged();
}
