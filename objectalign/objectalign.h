// The ObjectAlign tool window: an alignment target chosen with "+" and cleared with
// "-", and snaps of the selected objects (or the active one) to the target or to the
// origin on X, Y, Z or all three, each run as one undoable AlignedGeo.
#pragma once

#include <QDockWidget>

#include "objectalign/alignedgeo.h"

class Ui_ObjectAlignForm;

namespace mudbox {
class Geometry;
}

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
    // The target when it is still a geometry in the scene; otherwise null, and the
    // window forgets it.
    mudbox::Geometry* refObject();

    Ui_ObjectAlignForm* ui;
    // The target's node id; kept instead of a pointer so that a target deleted or taken
    // out of the scene is never read. 0: no target.
    unsigned int refObjectId;
};

// Opens the single ObjectAlign window (built on first use), shows and raises it.
void showObjectAlign();
