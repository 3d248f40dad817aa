// A window's choice of one scene object (Object Align's target; ZideRarez's objects A
// and B): the object's node id and the label that shows its name. The id is kept
// instead of a pointer, so an object deleted or taken out of the scene is never read.
#pragma once

#include <QLabel>
#include <QString>

#include <mudbox/mudbox.h>

// The single selected geometry, or null after the box "Please select 1 object." when
// not exactly one is selected.
mudbox::Geometry* getSingleSelectedGeometry();

class ReferenceSlot {
public:
    // pLabel shows the choice; sEmptyText is its text while nothing is chosen. The
    // label is left as the form made it until the slot is first set or cleared.
    ReferenceSlot(QLabel* pLabel, const char* sEmptyText) : m_pLabel(pLabel), m_sEmptyText(sEmptyText) {}

    // Chooses the geometry and shows its name, enabled.
    void set(const mudbox::Geometry& cGeometry);
    // Chooses nothing: the empty text, disabled.
    void clear() const;
    // The chosen geometry while it is in the scene; otherwise null, and the slot is
    // cleared.
    mudbox::Geometry* resolve() const;

    // The chosen node id; 0 for none.
    unsigned int id() const { return m_iID; }

private:
    QLabel* m_pLabel;  // owned by the form
    const char* m_sEmptyText;
    // Forgetting an object that has gone is part of looking it up, hence mutable.
    mutable unsigned int m_iID = 0;
};
