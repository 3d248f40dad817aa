/*
 * Drives the plug-in through its menu for the tour: it rebuilds a fixed starter scene, opens the
 * plug-in's windows, clicks their buttons and records what each step made. action() numbers each
 * step from m_iStep and runs it. It then takes the geometries that were not in the scene before
 * and the interface messages added since, prints one line with counts and time, and writes each
 * new geometry as an OBJ file in m_sDir prefixed by the step number. Every error goes through
 * fail(), which throws Failure so that the caller can report it and stop the tour.
 */
#include "tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTextStream>
#include <QtTest/QTest>
#include <cstdio>
#include <exception>

#include <mudbox/builders.h>

namespace {

// Keeps the last visible top-level window with this title in Qt's list, so of two with one title
// the later wins; null where none is shown.
QWidget* visibleWindow(const QString& sTitle) {
    QWidget* pFound = nullptr;
    const QList<QWidget*> aWindows = QApplication::topLevelWidgets();
    for (QWidget* w : aWindows)
        if (w->isVisible() && w->windowTitle() == sTitle) pFound = w;
    return pFound;
}

// Geometry names may hold anything; file names keep letters, digits, '_', '-' and '.'.
QString fileSafe(const QString& sName) {
    // Any other character, spaces and slashes included, becomes '_': "My box/2" gives "My_box_2";
    // an empty name gives "unnamed".
    QString s;
    for (QChar c : sName) s += (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')) ? c : QLatin1Char('_');
    return s.isEmpty() ? QStringLiteral("unnamed") : s;
}

void print(const QString& sLine) {
    std::fputs(sLine.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

// The folder and its parents are made at once, so a bad path fails before any step runs; m_iStep
// starts at 0, so the first action is step 01.
Tour::Tour(const QString& sDir) : m_sDir(sDir), m_iStep(0) {
    if (!QDir().mkpath(sDir)) fail(QStringLiteral("cannot make the folder %1").arg(sDir));
}

void Tour::buildStarterScene() const {
    using namespace mudbox;
    using namespace mudbox::builders;
    // Reset first: each tool's steps start from the same four geometries, whatever the previous
    // tool left in the scene.
    TheKernel()->Reset();
    AddGeometry(BoxMesh(Vector(16.0f, 16.0f, 16.0f), 4, Faces::Quads), QStringLiteral("Box"), Vector(-36.0f, 0.0f, 0.0f));
    AddGeometry(SphereMesh(9.0f, 8, Faces::Quads), QStringLiteral("Sphere"), Vector(-12.0f, 0.0f, 0.0f));
    AddGeometry(SphereMesh(9.0f, 6, Faces::Triangles), QStringLiteral("TriBall"), Vector(12.0f, 0.0f, 0.0f));
    AddGeometry(TorusMesh(7.0f, 3.0f, 24, 12, Faces::Quads), QStringLiteral("Torus"), Vector(36.0f, 0.0f, 0.0f));
}

QWidget* Tour::openWindow(const QString& sMenuEntry, const QString& sTitle) {
    if (!mudbox::TheKernel()->Interface()->TriggerMenuItem(QStringLiteral("Orvanta"), sMenuEntry))
        fail(QStringLiteral("no menu entry %1").arg(sMenuEntry));
    // Running events lets the window the entry opened be shown before it is looked up by title;
    // null means no window with that title is visible.
    QApplication::processEvents();
    return visibleWindow(sTitle);
}

void Tour::click(QWidget* pWindow, const char* sButton) {
    QAbstractButton* pButton = child<QAbstractButton>(pWindow, sButton);
    // A window closed earlier is shown again so the click reaches a visible button; events then
    // run so the click's effects land before the caller reads them.
    if (!pWindow->isVisible()) {
        pWindow->show();
        QApplication::processEvents();
    }
    QTest::mouseClick(pButton, Qt::LeftButton);
    QApplication::processEvents();
}

void Tour::action(const QString& sMenuEntry, const QString& sAction, const QStringList& aSources,
                  const std::function<void()>& fAct, const std::function<QString()>& fDescribe) {
    mudbox::Scene* pScene = scene();
    mudbox::Interface* pInterface = mudbox::TheKernel()->Interface();
    // The step number is taken before the action runs, so a step that fails still uses up its
    // number.
    const int iStep = ++m_iStep;
    // The geometries and messages present now are the baseline: whatever is new after fAct()
    // counts as the step's result.
    QSet<mudbox::Geometry*> aBefore;
    for (unsigned int i = 0; i < pScene->GeometryCount(); ++i) aBefore.insert(pScene->Geometry(i));
    const int iMessagesBefore = pInterface->Messages().size();

    QElapsedTimer cTimer;
    cTimer.start();
    // Errors thrown by the tool become a Failure naming the menu entry and action; the time
    // measured covers only fAct().
    try {
        fAct();
    } catch (mudbox::Error* e) {
        fail(QStringLiteral("%1 / %2 threw: %3").arg(sMenuEntry, sAction, QString::fromLatin1(e ? e->Message() : "")));
    } catch (const std::exception& e) {
        fail(QStringLiteral("%1 / %2 threw: %3").arg(sMenuEntry, sAction, QString::fromLocal8Bit(e.what())));
    }
    const qint64 iMs = cTimer.elapsed();

    QList<mudbox::Geometry*> aResults;
    for (unsigned int i = 0; i < pScene->GeometryCount(); ++i)
        if (!aBefore.contains(pScene->Geometry(i))) aResults << pScene->Geometry(i);
    QStringList aErrors, aNames;
    for (int i = iMessagesBefore; i < pInterface->Messages().size(); ++i) aErrors << pInterface->Messages()[i].sText;
    unsigned long long iVertices = 0, iFaces = 0;
    for (mudbox::Geometry* g : aResults) {
        aNames << g->Name();
        if (mudbox::Mesh* m = g->CurrentLevel()) {
            iVertices += m->VertexCount();
            iFaces += m->FaceCount();
        }
    }
    // Without fDescribe, the line reads sources then new names, or the new messages joined by " /
    // " where any appeared: sources Box and Sphere with one new geometry Merged read "Box, Sphere
    // -> Merged".
    QString sWhat = fDescribe ? fDescribe()
                              : QStringLiteral("%1 -> %2").arg(aSources.join(QStringLiteral(", ")),
                                                               aErrors.isEmpty() ? aNames.join(QStringLiteral(", "))
                                                                                 : aErrors.join(QStringLiteral(" / ")));
    // The step is padded to two digits: step 3 prints as 03.
    print(QStringLiteral("%1 | %2 | %3 | %4 | %5 vertices, %6 faces | %7 ms")
              .arg(iStep, 2, 10, QLatin1Char('0'))
              .arg(sMenuEntry, sAction, sWhat)
              .arg(iVertices)
              .arg(iFaces)
              .arg(iMs));

    QSet<QString> aUsed;
    for (mudbox::Geometry* g : aResults) {
        QString sBase = QStringLiteral("%1-%2").arg(iStep, 2, 10, QLatin1Char('0')).arg(fileSafe(g->Name()));
        QString sFile = sBase;
        // Results of one step with the same safe name get numbered files: a second 03-Box becomes
        // 03-Box-2, a third 03-Box-3.
        for (int n = 2; aUsed.contains(sFile); ++n) sFile = QStringLiteral("%1-%2").arg(sBase).arg(n);
        aUsed.insert(sFile);
        if (!writeObj(*g, QDir(m_sDir).filePath(sFile + QStringLiteral(".obj"))))
            fail(QStringLiteral("cannot write %1.obj").arg(sFile));
    }
}

bool Tour::writeObj(const mudbox::Geometry& cGeometry, const QString& sFileName) const {
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    if (!pMesh) return false;
    QFile f(sFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&f);
    // Positions are written in world space, each taken through the geometry's forward matrix, with
    // seven significant digits.
    const mudbox::Matrix m = cGeometry.Transformation()->ForwardMatrix();
    for (unsigned int v = 0; v < pMesh->VertexCount(); ++v) {
        mudbox::Vector p = m.Transform(pMesh->VertexPosition(v));
        out << "v " << QString::number(p.x, 'g', 7) << ' ' << QString::number(p.y, 'g', 7) << ' '
            << QString::number(p.z, 'g', 7) << '\n';
    }
    const unsigned int s = pMesh->SidesPerFace();
    for (unsigned int i = 0; i < pMesh->FaceCount(); ++i) {
        out << 'f';
        // OBJ indices count from 1, hence the +1; every face gets SidesPerFace() indices.
        for (unsigned int k = 0; k < s; ++k) out << ' ' << pMesh->FaceVertexIndex(i, k) + 1;
        out << '\n';
    }
    out.flush();
    // A write error may surface only on the flush, so the status is read after it.
    return f.error() == QFileDevice::NoError;
}

bool Tour::savePicture(QWidget* pWindow) const {
    if (!pWindow) return false;
    QString sName = pWindow->windowTitle();
    // Only path separators and ':' are replaced here, so window titles keep their spaces in
    // picture names.
    for (QChar& c : sName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) c = QLatin1Char('_');
    return pWindow->grab().save(QDir(m_sDir).filePath(sName + QStringLiteral(".png")));
}

mudbox::Geometry* Tour::geometry(const QString& sName) const {
    mudbox::Scene* pScene = scene();
    // Searched from the last geometry, so of two with one name the one later in the scene is
    // returned.
    for (unsigned int i = pScene->GeometryCount(); i-- > 0;)
        if (pScene->Geometry(i)->Name() == sName) return pScene->Geometry(i);
    return nullptr;
}

void Tour::select(const QList<mudbox::Geometry*>& aGeometries) const {
    mudbox::Scene* pScene = scene();
    pScene->ClearGeometrySelection();
    for (mudbox::Geometry* g : aGeometries) pScene->SelectGeometry(g, true);
    // The first given becomes active; an empty list leaves nothing selected and no active
    // geometry.
    pScene->SetActiveGeometry(aGeometries.isEmpty() ? nullptr : aGeometries.first());
}

// Every error path of the tour ends here; the throw leaves whatever step was running.
void Tour::fail(const QString& sWhy) const { throw Failure{sWhy}; }
