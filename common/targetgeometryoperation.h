// An operation that adds one new geometry to the scene: apply adds it, puts its pivot
// at its world-space centre and makes it active; revert takes it out again (it stays
// alive for a later apply) and gives the active role back. A target that is already in
// the scene when it applies is not taken over (common/operationframe.h). Record: the target as a
// node reference, then the state; a record without a target (or damaged, see
// common/operationframe.h) is inert.
#pragma once

#include "common/errorbox.h"
#include "common/meshhelpers.h"
#include "common/messages.h"
#include "common/operationframe.h"

template <class C>
class TargetGeometryOperation : public OperationFrame<C> {
public:
    mudbox::Geometry* target = nullptr;  // not owned

    // Records the geometry and runs the operation; false (after an error box) for null.
    bool addToScene(mudbox::Geometry* pGeometry) {
        if (!pGeometry) {
            showErrorBox(QString::fromUtf8(msg::kNoTargetGeometry));
            return false;
        }
        this->state = 0;
        target = pGeometry;
        return this->handToHost();
    }

    void serializeRecord(mudbox::Stream& s) {
        this->serializeGeometry(s, target);
        serializeBytes(s, this->state);
    }
    // addToScene never records a null target.
    bool isRecordSound() const { return target != nullptr; }
    mudbox::Geometry* addedGeometry() const { return target; }

    void doIt() {
        if (!target) return;  // a record whose reference did not resolve
        mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
        const mudbox::Geometry* pActive = pScene->ActiveGeometry();
        m_iPreviousActive = pActive ? pActive->ID() : 0;
        pScene->AddGeometry(target, false);
        target->Transformation()->SetPivot(getWorldSpaceCenter(*target));
        pScene->SetActiveGeometry(target);
    }

    // Also gives the active role back to the geometry that had it, while it is still
    // in the scene.
    void undoIt() {
        if (!target) return;
        mudbox::Scene* pScene = mudbox::TheKernel()->Scene();
        pScene->RemoveGeometry(target);
        if (mudbox::Geometry* pActive = getSceneGeometry(m_iPreviousActive)) pScene->SetActiveGeometry(pActive);
    }

private:
    // Node id of the geometry that was active before the last apply (0: none).
    unsigned int m_iPreviousActive = 0;
};
