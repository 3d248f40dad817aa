/*
 * Tracks the scene's geometries, their selection, the active geometry, curves and the camera.
 * Geometries are held as pointers, and their IDs are also recorded in a kept list that Reset uses
 * to delete the ones still alive. Curves are deleted when they are removed or on Reset. Selection
 * and activation accept only members of the scene.
 */
#include "mudbox/scene.h"

namespace mudbox {

Scene::Scene() : m_pActive(nullptr), m_pCamera(new Camera) {}

// Reset replaces the camera, so the delete here frees the fresh one.
Scene::~Scene() {
    Reset();
    delete m_pCamera;
}

const ClassDesc* Scene::RuntimeClass() const { return StaticClass(); }

ClassDesc* Scene::StaticClass() {
    static ClassDesc c(Node::StaticClass(), Node::StaticClass(), "Scene", "Scene", nullptr, 0, 0);
    return &c;
}

bool Scene::Contains(const mudbox::Geometry* g) const {
    return g && m_aGeometries.contains(const_cast<mudbox::Geometry*>(g));
}

void Scene::AddGeometry(mudbox::Geometry* g, bool) {
    if (!g || m_aGeometries.contains(g)) return;
    m_aGeometries.append(g);
    // The ID stays in m_aKept after RemoveGeometry, so Reset still deletes that geometry if its
    // node is alive.
    if (!m_aKept.contains(g->ID())) m_aKept.append(g->ID());
}

void Scene::RemoveGeometry(mudbox::Geometry* g) {
    if (!g) return;
    m_aGeometries.removeAll(g);
    m_aSelected.removeAll(g);
    if (m_pActive == g) m_pActive = nullptr;
}

void Scene::SelectGeometry(mudbox::Geometry* g, bool bSelect) {
    if (!g) return;
    if (!bSelect) {
        m_aSelected.removeAll(g);
        return;
    }
    if (Contains(g) && !m_aSelected.contains(g)) m_aSelected.append(g);
}

void Scene::ClearGeometrySelection() { m_aSelected.clear(); }

void Scene::SetActiveGeometry(mudbox::Geometry* g) {
    // Only a geometry in the scene can be the active one.
    if (!g || Contains(g)) m_pActive = g;
}

Mesh* Scene::CreateMesh(Topology::FaceType eType) { return new SubdivisionLevel(eType); }

void Scene::AddCurve(CurveBase* c) {
    if (c && !m_aCurves.contains(c)) m_aCurves.append(c);
}

void Scene::RemoveCurve(CurveBase* c) {
    if (!c || !m_aCurves.contains(c)) return;
    m_aCurves.removeAll(c);
    m_aSelectedCurves.removeAll(c);
    // Only a curve the scene holds is deleted.
    delete c;
}

void Scene::SelectCurve(CurveBase* c, bool bSelect) {
    if (!c) return;
    if (!bSelect) {
        m_aSelectedCurves.removeAll(c);
        return;
    }
    if (m_aCurves.contains(c) && !m_aSelectedCurves.contains(c)) m_aSelectedCurves.append(c);
}

void Scene::Reset() {
    m_aGeometries.clear();
    m_aSelected.clear();
    m_pActive = nullptr;
    QList<unsigned int> aKept;
    aKept.swap(m_aKept);
    // ByID gives null for a destroyed node and dynamic_cast gives null for a node that is not a
    // geometry; deleting null does nothing.
    for (unsigned int iID : aKept) delete dynamic_cast<mudbox::Geometry*>(Node::ByID(iID));
    m_aSelectedCurves.clear();
    QList<CurveBase*> aCurves;
    aCurves.swap(m_aCurves);
    for (CurveBase* c : aCurves) delete c;
    delete m_pCamera;
    m_pCamera = new Camera;
}

}  // namespace mudbox
