/*
 * Holds every geometry that add creates and puts in the scene. remove only takes one out of the
 * scene; the holder's destructor later takes each one out and deletes it.
 */
#include "ziderarez/temporarygeometries.h"

#include <stdexcept>

#include "common/hostmesh.h"

TemporaryGeometries::~TemporaryGeometries() {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    for (mudbox::Geometry* pGeometry : m_aGeometries) {
        pScene->RemoveGeometry(pGeometry);
        delete pGeometry;
    }
}

mudbox::Geometry* TemporaryGeometries::add(std::unique_ptr<mudbox::Mesh> pMesh) {
    ResultGeometry pGeometry = makeGeometryWithLevel(QString(), std::move(pMesh));
    if (!pGeometry) throw std::runtime_error("no temporary geometry for the mesh");
    // Reserving while pGeometry still owns the geometry means a failed allocation cannot leak it
    // after release.
    m_aGeometries.reserve(m_aGeometries.size() + 1);
    m_aGeometries.push_back(pGeometry.release());
    mudbox::TheKernel()->Scene()->AddGeometry(m_aGeometries.back(), false);
    return m_aGeometries.back();
}

// The geometry stays in m_aGeometries, so the destructor still deletes it.
void TemporaryGeometries::remove(mudbox::Geometry* pGeometry) {
    mudbox::TheKernel()->Scene()->RemoveGeometry(pGeometry);
}
