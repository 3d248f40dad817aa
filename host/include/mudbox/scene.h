// The scene: geometries, selection, active geometry, curves and the current camera.
//
// Ownership: every geometry that has been in the scene is kept alive by the scene
// until Kernel::Reset (a removed geometry stays alive, so undo can bring it back).
// A geometry that never entered the scene belongs to whoever created it, and so does
// one its maker took out of the scene again and that nothing else refers to: its
// maker may delete it, and the scene then forgets it. The scene
// owns its curves and its camera. A mesh from CreateMesh belongs to the caller until
// it is added to a geometry as a level.
#pragma once

#include <QList>

#include "mudbox/camera.h"
#include "mudbox/curve.h"
#include "mudbox/geometry.h"
#include "mudbox/mesh.h"
#include "mudbox/node.h"

namespace mudbox {

class Scene : public Node {
public:
    Scene();
    ~Scene() override;
    const ClassDesc* RuntimeClass() const override;
    static ClassDesc* StaticClass();

    // Geometries in the scene, in the order they were added.
    unsigned int GeometryCount() const { return static_cast<unsigned int>(m_aGeometries.size()); }
    mudbox::Geometry* Geometry(unsigned int i) const { return m_aGeometries[static_cast<int>(i)]; }
    bool Contains(const mudbox::Geometry* g) const;
    // Adds at the end (no effect when already in). The flag is reserved and ignored.
    void AddGeometry(mudbox::Geometry* g, bool bReserved = false);
    // Takes the geometry out of the scene, the selection and the active slot; it stays alive.
    void RemoveGeometry(mudbox::Geometry* g);

    unsigned int SelectedGeometryCount() const { return static_cast<unsigned int>(m_aSelected.size()); }
    mudbox::Geometry* SelectedGeometry(unsigned int i) const { return m_aSelected[static_cast<int>(i)]; }
    // Selection order is the order of selecting. Only geometries in the scene can be selected.
    void SelectGeometry(mudbox::Geometry* g, bool bSelect = true);
    void ClearGeometrySelection();

    // Null when there is none.
    mudbox::Geometry* ActiveGeometry() const { return m_pActive; }
    // Null clears the slot; a geometry that is not in the scene is ignored.
    void SetActiveGeometry(mudbox::Geometry* g);

    // An empty mesh of the given face type, owned by the caller (a SubdivisionLevel).
    Mesh* CreateMesh(Topology::FaceType eType);

    // Curves (owned by the scene).
    void AddCurve(CurveBase* c);
    void RemoveCurve(CurveBase* c);  // deletes it
    unsigned int CurveCount() const { return static_cast<unsigned int>(m_aCurves.size()); }
    CurveBase* Curve(unsigned int i) const { return m_aCurves[static_cast<int>(i)]; }
    void SelectCurve(CurveBase* c, bool bSelect = true);
    unsigned int SelectedCurveCount() const { return static_cast<unsigned int>(m_aSelectedCurves.size()); }
    CurveBase* SelectedCurve(unsigned int i) const { return m_aSelectedCurves[static_cast<int>(i)]; }

    // The current camera (owned by the scene).
    Camera* ActiveCamera() const { return m_pCamera; }

    // Empties the scene: deletes every geometry it ever held, its curves, and makes a
    // new default camera.
    void Reset();

private:
    QList<mudbox::Geometry*> m_aGeometries, m_aSelected;
    // Ids of every geometry that has been in the scene; ids are never reused, so a
    // geometry deleted since is simply not found.
    QList<unsigned int> m_aKept;
    mudbox::Geometry* m_pActive;
    QList<CurveBase*> m_aCurves, m_aSelectedCurves;
    Camera* m_pCamera;
};

}  // namespace mudbox
