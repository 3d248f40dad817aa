// Geometries a voxel command puts into the scene only while it works on them
// (ZaroDuv's cutter and mirror images).
//
// add() wraps a mesh in a new unnamed geometry and puts it into the scene; remove()
// takes it out again. When the holder ends, on every way out of the command (return,
// error box or exception), every geometry it made is taken out of the scene and
// deleted with its mesh: no operation refers to them, so nothing else needs them.
#pragma once

#include <memory>
#include <vector>

#include <mudbox/mudbox.h>

class TemporaryGeometries {
public:
    TemporaryGeometries() = default;
    TemporaryGeometries(const TemporaryGeometries&) = delete;
    TemporaryGeometries& operator=(const TemporaryGeometries&) = delete;
    ~TemporaryGeometries();

    // A new unnamed geometry whose only, current level is pMesh (a mesh made by
    // Scene::CreateMesh), added to the scene. Throws std::runtime_error when the host
    // makes no geometry or the mesh cannot be a level; the mesh is released then.
    mudbox::Geometry* add(std::unique_ptr<mudbox::Mesh> pMesh);
    // Takes a geometry out of the scene now.
    static void remove(mudbox::Geometry* pGeometry);

private:
    std::vector<mudbox::Geometry*> m_aGeometries;
};

