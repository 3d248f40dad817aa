// The stand-in host application: loads the Orvanta plug-in from beside the executable
// and either runs the main window interactively or, with --tour DIR, the demo tour.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QLibrary>
#include <QMainWindow>
#include <QMenu>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <mudbox/mudbox.h>

#include "tour.h"

namespace {

void say(const QString& s) {
    std::fputs(s.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Loads the plug-in library; its static initializers register the plug-in.
bool loadPlugin(QString& sError) {
    QLibrary cLibrary(QCoreApplication::applicationDirPath() + QStringLiteral("/liborvanta.so"));
    if (!cLibrary.load()) {
        sError = cLibrary.errorString();
        return false;
    }
    mudbox::Plugin* pPlugin = mudbox::Plugin::Find(QStringLiteral("Orvanta"));
    if (!pPlugin) {
        sError = QStringLiteral("the library registered no plug-in \"Orvanta\"");
        return false;
    }
    pPlugin->Initialize();
    return true;
}

QList<QWidget*> visibleWindows() {
    QList<QWidget*> a;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != mudbox::TheKernel()->Interface()->MainWindow()) a << w;
    return a;
}

int aboutWindowCount() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (std::strcmp(w->metaObject()->className(), "About") == 0) ++n;
    return n;
}

void runTour(Tour& tour) {
    mudbox::Interface* pInterface = mudbox::TheKernel()->Interface();
    QMenu* pMenu = pInterface->Menu(QStringLiteral("Orvanta"));
    if (!pMenu) tour.fail(QStringLiteral("the plug-in added no menu \"Orvanta\""));

    tour.buildStarterScene();

    QStringList aEntries;
    for (QAction* a : pMenu->actions()) {
        if (a->isSeparator()) continue;
        say(QStringLiteral("menu %1 %2").arg(a->property("mudboxOrdinal").toInt()).arg(a->text()));
        if (!a->menu()) aEntries << a->text();
    }

    // Each entry once: a picture of every window it opened, then the window is closed
    // so that the tool's own steps start from a fresh one.
    for (const QString& sEntry : aEntries) {
        const QList<QWidget*> aBefore = visibleWindows();
        pInterface->TriggerMenuItem(QStringLiteral("Orvanta"), sEntry);
        QApplication::processEvents();
        QList<QWidget*> aOpened;
        for (QWidget* w : visibleWindows())
            if (!aBefore.contains(w)) aOpened << w;
        if (aOpened.isEmpty()) {
            say(QStringLiteral("window %1: not built yet").arg(sEntry));
            continue;
        }
        for (QWidget* w : aOpened) {
            if (!tour.savePicture(w)) tour.fail(QStringLiteral("cannot save a picture of %1").arg(w->windowTitle()));
            say(QStringLiteral("window %1: %2.png").arg(sEntry, w->windowTitle()));
            w->close();
        }
        QApplication::processEvents();
    }

    pInterface->TriggerMenuItem(QStringLiteral("Orvanta"), QStringLiteral("About"));
    pInterface->TriggerMenuItem(QStringLiteral("Orvanta"), QStringLiteral("About"));
    QApplication::processEvents();
    const int iAbout = aboutWindowCount();
    say(QStringLiteral("About windows after two choices: %1%2").arg(iAbout).arg(iAbout ? QString() : QStringLiteral(" (not built yet)")));
    for (QWidget* w : visibleWindows()) w->close();
    QApplication::processEvents();

    mudbox::Scene* pScene = tour.scene();
    for (unsigned int i = 0; i < pScene->GeometryCount(); ++i) {
        mudbox::Geometry* g = pScene->Geometry(i);
        if (!tour.writeObj(*g, tour.dir() + QStringLiteral("/00-%1.obj").arg(g->Name())))
            tour.fail(QStringLiteral("cannot write 00-%1.obj").arg(g->Name()));
    }

    void (*const aTools[])(Tour&) = {tourZideRarez, tourMeshExtract, tourCurveSweep, tourObjectAlign};
    for (auto pSteps : aTools) {
        tour.buildStarterScene();
        pSteps(tour);
        for (QWidget* w : visibleWindows()) w->close();
        QApplication::processEvents();
    }
}

// The offscreen platform reports every window call it cannot honour; the tour's
// output stays readable without those.
void quietOffscreenNotes(QtMsgType eType, const QMessageLogContext& cContext, const QString& sMessage) {
    if (eType == QtWarningMsg && (sMessage.startsWith(QLatin1String("This plugin does not support")) ||
                                  sMessage.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))))
        return;
    QByteArray sLine = qFormatLogMessage(eType, cContext, sMessage).toLocal8Bit();
    std::fprintf(stderr, "%s\n", sLine.constData());
    if (eType == QtFatalMsg) std::abort();
}

// The interface font the host's windows and the plug-ins' forms are laid out for: the
// desktop's system font at 13 pixels. Qt's fallback face on a bare or offscreen
// platform is larger and crowds every form.
void useInterfaceFont() {
    QFont cFont = QApplication::font();
    cFont.setPixelSize(13);
    QApplication::setFont(cFont);
}

}  // namespace

int main(int argc, char** argv) {
    QString sTourDir;
    bool bTour = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tour") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "usage: %s [--tour DIR]\n", argv[0]);
                return 2;
            }
            bTour = true;
            sTourDir = QString::fromLocal8Bit(argv[++i]);
        }
    }
    // Without a display the windows run on Qt's offscreen platform.
    const char* sDisplay = std::getenv("DISPLAY");
    if (!sDisplay || !*sDisplay) setenv("QT_QPA_PLATFORM", "offscreen", 0);

    if (bTour) qInstallMessageHandler(quietOffscreenNotes);
    QApplication app(argc, argv);
    useInterfaceFont();
    QString sError;
    const bool bLoaded = loadPlugin(sError);

    if (!bTour) {
        if (!bLoaded) std::fprintf(stderr, "orvanta-host: plug-in not loaded: %s\n", sError.toLocal8Bit().constData());
        QMainWindow* pMain = mudbox::TheKernel()->Interface()->MainWindow();
        pMain->show();
        return app.exec();
    }

    if (!bLoaded) {
        std::fprintf(stderr, "orvanta-host: plug-in not loaded: %s\n", sError.toLocal8Bit().constData());
        return 1;
    }
    try {
        Tour tour(sTourDir);
        runTour(tour);
    } catch (const Tour::Failure& f) {
        std::fprintf(stderr, "orvanta-host: tour failed: %s\n", f.sWhy.toLocal8Bit().constData());
        return 1;
    } catch (mudbox::Error* e) {
        std::fprintf(stderr, "orvanta-host: tour failed: host error: %s\n", e ? e->Message() : "");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta-host: tour failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
