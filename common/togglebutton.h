// A flat push button that flips between off (collapsed, ▶) and on (expanded, ▼) each
// time it is released, showing ◀ while held down. Used to fold a section of a form.
#pragma once

#include <QPushButton>
#include <QString>

class ToggleButton : public QPushButton {
    Q_OBJECT

public:
    explicit ToggleButton(QWidget* pParent = nullptr);
    ~ToggleButton() override;

    bool isToggleOn() const { return on; }

    // Handlers of the button's own pressed and released signals.
    void pressToggle();
    void releaseToggle();

Q_SIGNALS:
    // Emitted once after each flip; isToggleOn() already gives the new state.
    void toggleChanged();

private:
    bool on;
    QString expandedText;
    QString collapsedText;
    QString pressedText;
};
