#include "ziderarez/temporarygeometries.h"

#include <stdexcept>

TemporaryGeometries::~TemporaryGeometries() {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    for (mudbox::Geometry* pGeometry : m_aGeometries) {
        pScene->RemoveGeometry(pGeometry);
        delete pGeometry;
    }
}

mudbox::Geometry* TemporaryGeometries::add(std::unique_ptr<mudbox::Mesh> pMesh) {
    mudbox::SubdivisionLevel* pLevel = dynamic_cast<mudbox::SubdivisionLevel*>(pMesh.get());
    std::unique_ptr<mudbox::Node> pNode(mudbox::Geometry::CreateInstances(1));
    mudbox::Geometry* pGeometry = dynamic_cast<mudbox::Geometry*>(pNode.get());
    if (!pLevel || !pGeometry) throw std::runtime_error("no temporary geometry for the mesh");
    m_aGeometries.reserve(m_aGeometries.size() + 1);
    m_aGeometries.push_back(pGeometry);
    pNode.release();
    pGeometry->AddLevel(pLevel, false);
    pMesh.release();
    pGeometry->SetCurrentLevel(pLevel);
    mudbox::TheKernel()->Scene()->AddGeometry(pGeometry, false);
    return pGeometry;
}

void TemporaryGeometries::remove(mudbox::Geometry* pGeometry) {
    mudbox::TheKernel()->Scene()->RemoveGeometry(pGeometry);
}
