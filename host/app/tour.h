// The demo tour: drives the plug-in through the host's menu and windows, the way a
// user would, and writes what it made into a folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include <mudbox/mudbox.h>

class Tour {
public:
    explicit Tour(const QString& sDir);

    // Empties the scene (history and messages too) and adds the starter objects: "Box"
    // (quads), "Sphere" (quads), "TriBall" (triangles) and "Torus" (quads), all closed,
    // side by side along x. Each tool's steps start from this scene.
    void buildStarterScene() const;

    // Triggers the "Orvanta" menu entry and returns the visible top-level window with
    // this title (null when none opened).
    QWidget* openWindow(const QString& sMenuEntry, const QString& sTitle);
    // The named child widget of a window; the tour stops with a message when missing.
    template <class W>
    W* child(QWidget* pWindow, const char* sName) {
        W* p = pWindow ? pWindow->findChild<W*>(QString::fromLatin1(sName)) : nullptr;
        if (!p) fail(QStringLiteral("no widget %1").arg(QLatin1String(sName)));
        return p;
    }
    // Clicks the named push button of a window (through QTest, as a user would).
    void click(QWidget* pWindow, const char* sButton);

    // Runs one action and prints
    //   NN | menu entry | action | source names -> result names | V vertices, F faces | T ms
    // where the results are the geometries the action added to the scene (V and F
    // summed over them) and the error box text stands in for the result names when
    // the action showed one. Each added geometry is written as DIR/NN-NAME.obj in
    // world space. With fDescribe, its text replaces "source names -> result names"
    // (for actions that move objects rather than make them).
    void action(const QString& sMenuEntry, const QString& sAction, const QStringList& aSources,
                const std::function<void()>& fAct, const std::function<QString()>& fDescribe = nullptr);

    // Writes a geometry's current level in world space as an OBJ file.
    bool writeObj(const mudbox::Geometry& cGeometry, const QString& sFileName) const;
    // Saves a picture of the window as DIR/TITLE.png.
    bool savePicture(QWidget* pWindow) const;

    mudbox::Scene* scene() const { return mudbox::TheKernel()->Scene(); }
    // The scene geometry with this name (the last one added), or null.
    mudbox::Geometry* geometry(const QString& sName) const;
    // Makes these geometries the selection (and the first one active).
    void select(const QList<mudbox::Geometry*>& aGeometries) const;
    QString dir() const { return m_sDir; }

    // Stops the tour: throws a Tour::Failure that main reports.
    [[noreturn]] void fail(const QString& sWhy) const;
    struct Failure {
        QString sWhy;
    };

private:
    QString m_sDir;
    int m_iStep;
};

// The steps each tool adds to the tour, in the order the tour runs them. Each starts
// from a fresh starter scene with no tool window open.
void tourZideRarez(Tour& tour);
// ZaroDuv and VozeZori steps; tourZideRarez runs them last.
void tourZideRarezCuts(Tour& tour);
void tourMeshExtract(Tour& tour);
void tourCurveSweep(Tour& tour);
void tourObjectAlign(Tour& tour);
