/*
 * Merges patches of selected faces into one vertex map and one face list with renumbered corners.
 * It counts first so both stores are reserved once, then lists the flagged vertices patch by
 * patch. It then remaps the first iSides corners of each face, appending an unflagged vertex the
 * first time a face uses it. A corner outside its patch returns false and leaves the stores partly
 * filled.
 */
#include "meshextract/facemap.h"

bool mapSelectedFaces(const std::vector<SelectedFacePatch>& aPatches, unsigned int iSides,
                      mudbox::Store<VertexMapInfo>& aVertexMap, mudbox::Store<FaceCornerInfo>& aFaces) {
    aVertexMap.Clear();
    aFaces.Clear();

    std::size_t iFlagged = 0, iFaces = 0;
    for (const SelectedFacePatch& cPatch : aPatches) {
        for (std::uint8_t b : cPatch.vertexSelected) iFlagged += b ? 1 : 0;
        iFaces += cPatch.faces.ItemCount();
    }
    aVertexMap.Reserve(iFlagged);
    aFaces.Reserve(iFaces);

    for (const SelectedFacePatch& cPatch : aPatches) {
        const std::size_t iCount = cPatch.vertexSelected.ItemCount();
        for (std::size_t j = 0; j < iCount; ++j)
            if (cPatch.vertexSelected[j])
                aVertexMap.Add(VertexMapInfo{cPatch.geometryIndex, static_cast<std::int32_t>(j)});
    }

    // New index of each vertex of the patch at hand; -1 while it has none.
    mudbox::Store<std::int32_t> aNewIndex("extract vertex lookup");
    // New indices follow the same patch and vertex order in which aVertexMap was filled, so each
    // flagged vertex's index is its place there. For example, patches flagging 2 and 3 vertices
    // give 0–1 and 2–4, and the first unflagged corner gets 5.
    std::int32_t iNextFlagged = 0;
    for (const SelectedFacePatch& cPatch : aPatches) {
        const std::size_t iCount = cPatch.vertexSelected.ItemCount();
        aNewIndex.SetItemCount(iCount);
        for (std::size_t j = 0; j < iCount; ++j)
            aNewIndex[j] = cPatch.vertexSelected[j] ? iNextFlagged++ : -1;

        for (const FaceCornerInfo& cOld : cPatch.faces) {
            FaceCornerInfo cNew;
            cNew.corners[3] = -1;
            for (unsigned int c = 0; c < iSides; ++c) {
                const std::int32_t iOld = cOld.corners[c];
                if (iOld < 0 || static_cast<std::size_t>(iOld) >= iCount) return false;
                std::int32_t& iNew = aNewIndex[static_cast<std::size_t>(iOld)];
                if (iNew < 0) {
                    // A selected face on a vertex without the flag: take the vertex along.
                    iNew = static_cast<std::int32_t>(aVertexMap.ItemCount());
                    aVertexMap.Add(VertexMapInfo{cPatch.geometryIndex, iOld});
                }
                cNew.corners[c] = iNew;
            }
            aFaces.Add(cNew);
        }
    }
    return true;
}
