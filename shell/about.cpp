#include "shell/about.h"

#include "common/toolwindow.h"
#include "ui_aboutform.h"

About* About::sAbout = nullptr;

About::About(QWidget* pParent, Qt::WindowFlags eFlags) : QWidget(pParent, eFlags), ui(new Ui_AboutForm) {
    ui->setupUi(this);
}

About::~About() {
    // Only the host's main window takes the About window with it; forget it then, so a
    // later choice builds a new one instead of showing a destroyed one.
    if (sAbout == this) sAbout = nullptr;
    delete ui;
}

void showAbout() { showToolWindow(About::sAbout); }
