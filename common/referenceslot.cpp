/*
 * Keeps one scene geometry by its node id. getSingleSelectedGeometry offers a candidate, set
 * stores its id and name, and resolve looks the id up again on each call.
 */
#include "common/referenceslot.h"

#include "common/errorbox.h"
#include "common/meshhelpers.h"
#include "common/messages.h"

mudbox::Geometry* getSingleSelectedGeometry() {
    mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
    if (pScene->SelectedGeometryCount() != 1) {
        showErrorBox(msg::kSelectOneObject);
        return nullptr;
    }
    return pScene->SelectedGeometry(0);
}

void ReferenceSlot::set(const mudbox::Geometry& cGeometry) {
    m_iID = cGeometry.ID();
    m_pLabel->setEnabled(true);
    m_pLabel->setText(cGeometry.Name(nullptr));
}

void ReferenceSlot::clear() const {
    m_pLabel->setText(QString::fromUtf8(m_sEmptyText));
    m_pLabel->setEnabled(false);
    m_iID = 0;
}

mudbox::Geometry* ReferenceSlot::resolve() const {
    if (!m_iID) return nullptr;
    if (mudbox::Geometry* pGeometry = getSceneGeometry(m_iID)) return pGeometry;
    // After a failed lookup the id is 0, so later calls return null at once without another
    // lookup.
    clear();
    return nullptr;
}
