// The About window: product name, version, web site, rights, licence notice and credits.
#pragma once

#include <QWidget>

class Ui_AboutForm;

// A plain top-level window, built once and kept: closing it only hides it.
class About : public QWidget {
    Q_OBJECT

public:
    About(QWidget* pParent, Qt::WindowFlags eFlags);
    ~About() override;

    // The single About window, or null before its first use.
    static About* sAbout;

private:
    Ui_AboutForm* ui;
};

// Opens the single About window (built on first use), shows and raises it.
void showAbout();
