// The MeshExtract tool window: one thickness and the Extract command, which copies the
// selected faces of every object into one world-space mesh, thickens it into a closed
// shell and adds that as "ExtractedMesh" through an undoable ExtractedGeo.
#pragma once

#include <QDockWidget>
#include <memory>

#include <mudbox/mudbox.h>

class Ui_MeshExtractForm;

class MeshExtract : public QDockWidget {
    Q_OBJECT

public:
    MeshExtract(QWidget* pParent, Qt::WindowFlags eFlags);
    ~MeshExtract() override;

    // The Extract command, run by the Extract button.
    void extractMesh();

    // The selected faces of every scene geometry, in scene order, as one new mesh in
    // world space (post-build updates done), or null after an error box. A vertex where
    // the faces meet in more than one fan is taken once per fan (meshextract/fansplit.h),
    // so the mesh is a consistently wound surface with border. A face's repeated
    // corners are merged (a quad left with three is a triangle held as a quad); a face
    // left with fewer than three is left out. Refused with a box: a corner outside its
    // mesh, a position that is not finite in world space, faces without area to thicken
    // (none left, or no vertex with a normal), work too large for memory. Changes
    // nothing in the scene.
    static std::unique_ptr<mudbox::Mesh> duplicateSelectedFaces();
    // A new closed shell of the given thickness around the surface pMesh (whose
    // post-build updates have run), of the same face type, or null after an error box
    // when it would not fit memory or a coordinate would not be finite. pMesh is only
    // read.
    static std::unique_ptr<mudbox::Mesh> thickenMesh(mudbox::Mesh* pMesh, float fThickness);

    static MeshExtract* sMeshExtract;

private:
    Ui_MeshExtractForm* ui;
};

// Opens the single MeshExtract window (built on first use), shows and raises it.
void showMeshExtract();
