// The ObjectAlign tool window: an alignment target chosen with "+" and cleared with
// "-", and snaps of the selected objects (or the active one) to the target or to the
// origin on X, Y, Z or all three, each run as one undoable AlignedGeo.
#pragma once

#include <QDockWidget>
#include <memory>

#include "common/referenceslot.h"
#include "objectalign/alignedgeo.h"

class Ui_ObjectAlignForm;

class ObjectAlign : public QDockWidget {
    Q_OBJECT

public:
    ObjectAlign(QWidget* pParent, Qt::WindowFlags eFlags);
    ~ObjectAlign() override;

    // "+": the single selected geometry becomes the target.
    void addRefObject();
    // "-": no target.
    void clearRefObject();
    // Snaps the selected objects (or the active one) to the target's current position.
    void alignToTarget(AlignType eAxis);
    // Snaps the selected objects (or the active one) to the origin.
    void alignToOrigin(AlignType eAxis);

    static ObjectAlign* sObjectAlign;

private:
    Ui_ObjectAlignForm* ui;
    // The alignment target; one that has left the scene is forgotten when looked up.
    std::unique_ptr<ReferenceSlot> refObject;
};

// Opens the single ObjectAlign window (built on first use), shows and raises it.
void showObjectAlign();
