#include "ziderarez/temporarygeometries.h"

#include <stdexcept>

TemporaryGeometries::~TemporaryGeometries() {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    for (const Entry& e : m_aEntries) {
        pScene->RemoveGeometry(e.pGeometry);
        if (!e.bEntered) delete e.pGeometry;
    }
}

mudbox::Geometry* TemporaryGeometries::add(std::unique_ptr<mudbox::Mesh> pMesh) {
    mudbox::SubdivisionLevel* pLevel = dynamic_cast<mudbox::SubdivisionLevel*>(pMesh.get());
    std::unique_ptr<mudbox::Node> pNode(mudbox::Geometry::CreateInstances(1));
    mudbox::Geometry* pGeometry = dynamic_cast<mudbox::Geometry*>(pNode.get());
    if (!pLevel || !pGeometry) throw std::runtime_error("no temporary geometry for the mesh");
    m_aEntries.reserve(m_aEntries.size() + 1);
    m_aEntries.push_back({pGeometry, false});
    pNode.release();
    pGeometry->AddLevel(pLevel, false);
    pMesh.release();
    pGeometry->SetCurrentLevel(pLevel);
    // Marked first: should adding throw half-way, a geometry the scene may hold is
    // never deleted twice.
    m_aEntries.back().bEntered = true;
    mudbox::TheKernel()->Scene()->AddGeometry(pGeometry, false);
    return pGeometry;
}

void TemporaryGeometries::remove(mudbox::Geometry* pGeometry) {
    mudbox::TheKernel()->Scene()->RemoveGeometry(pGeometry);
}
