// Every text the plug-in shows to the user, in one place: the code and its tests both
// use these constants, so a text is written once. Texts of the forms themselves stay
// in the forms. Plain UTF-8 literals: they convert to QString where one is needed.
#pragma once

namespace msg {

// ---- Plug-in and menu
inline constexpr char kPluginName[] = "Orvanta";
// The texts are plain UTF-8 char arrays; showErrorBox turns kErrorTitle into a QString with
// QString::fromUtf8, and other users must do the same.
inline constexpr char kPluginDescription[] = "Orvanta Suite";
inline constexpr char kPluginAuthor[] = "Orvanta Developers";
inline constexpr char kPluginWebAddress[] = "https://orvanta.example.com";
// Holds the same text as kPluginName, but as a separate constant, so changing one leaves the other
// untouched.
inline constexpr char kMenu[] = "Orvanta";
inline constexpr char kMenuZideRarez[] = "ZideRarez";
inline constexpr char kMenuMeshExtract[] = "Mesh Extract";
inline constexpr char kMenuCurveSweep[] = "Curve Sweep";
inline constexpr char kMenuObjectAlign[] = "Object Align";
inline constexpr char kMenuAbout[] = "About";

// ---- Error boxes shared by every tool
inline constexpr char kErrorTitle[] = "Orvanta Error";
// getMemoryMessage returns this text, so refuseForMemory and refuseUnlessMemoryAvailable both show
// exactly these words.
inline constexpr char kNotEnoughMemory[] = "Not enough memory to complete this action.";
// A handler that failed for another reason: this, then ": " and the reason, or ".".
inline constexpr char kActionFailed[] = "The action could not be completed";
inline constexpr char kSelectOneObject[] = "Please select 1 object.";
inline constexpr char kNoTargetGeometry[] = "A target geometry must be provided.";

// ---- Curve Sweep
inline constexpr char kSweepResultName[] = "SweepMesh";
inline constexpr char kSelectMeshCurve[] = "Please select 1 mesh curve.";
inline constexpr char kCurveOffMesh[] = "Some curve points are not on the mesh.";
inline constexpr char kCurveNotFinite[] = "Some curve points have invalid positions or normals.";
inline constexpr char kCurveTooShort[] = "The curve is too short to sweep.";
inline constexpr char kCurveTooLarge[] = "The curve is too large to sweep.";

// ---- Mesh Extract
inline constexpr char kExtractResultName[] = "ExtractedMesh";
inline constexpr char kNoObjects[] = "There are no objects in the scene.";
inline constexpr char kSelectFaces[] = "Please select some faces to extract.";
inline constexpr char kMixedFaceTypes[] = "Selection must be all quads or all triangles.";
inline constexpr char kNoResultObject[] = "The extracted object could not be created.";
// Mesh Extract's wording for a face corner outside its mesh; ZideRarez uses kObjectCornerOutside
// for the same kind of fault.
inline constexpr char kCornerOutside[] = "A selected face uses a vertex that its mesh does not have.";
inline constexpr char kNoArea[] = "The selected faces have no area to thicken.";
// Mesh Extract's text for non-finite vertices; ZideRarez has its own in kObjectNotFinite.
inline constexpr char kFacesNotFinite[] = "The selected faces have vertices at invalid positions.";
inline constexpr char kShellOutOfRange[] = "The shell would reach beyond the coordinates a mesh can hold.";

// ---- Object Align
inline constexpr char kNoAlignTargetLabel[] = "Add an alignment target";
inline constexpr char kAddAlignTarget[] = "Please add an alignment target.";
inline constexpr char kAlignTargetNotFinite[] = "The alignment target has an invalid position.";
inline constexpr char kSelectObjectToAlign[] = "Please select an object to align.";
inline constexpr char kNoSelectedGeometry[] = "A selected geometry must be provided.";

// ---- ZideRarez
inline constexpr char kNoObjectLabel[] = "Add an object";
// Worded for a geometry that fails a closedness test; isGeoClosed in common/meshhelpers.cpp counts
// a level without faces as closed.
inline constexpr char kGeometryNotClosed[] = "Geometry must be closed to process.";
inline constexpr char kSelectObjectToZoraZore[] = "Please select 1 object to ZoraZore.";
inline constexpr char kSelectObjectToZaroDuv[] = "Please select 1 object to ZaroDuv.";
inline constexpr char kSelectViewCurve[] = "Please select 1 view curve.";
// Matches the case in common/hostextensions.h where the camera's eye and orthographic flag are
// used to judge whether a view can shape ZaroDuv's cutting solid.
inline constexpr char kViewCannotShapeSolid[] = "The current view cannot shape a cutting solid.";
inline constexpr char kCurveEnclosesNoArea[] = "The curve does not enclose an area.";
inline constexpr char kAddTwoObjects[] = "Please add 2 objects to boolean.";
// Distinct from kAddTwoObjects: that one is for a missing object, this one for two slots holding
// the same object.
inline constexpr char kAddTwoDifferentObjects[] = "Please add 2 different objects.";
inline constexpr char kNoMeshProduced[] = "Your action didn't produce a mesh.";
inline constexpr char kNoSourceGeometry[] = "A source geometry must be provided.";
inline constexpr char kObjectCornerOutside[] = "The object has faces with corners outside its mesh.";
inline constexpr char kObjectNotFinite[] = "The object has vertices at non-finite positions.";
// Ties the range limit to the density, the value the benchmarks set through spin_density before
// pressing a button.
inline constexpr char kObjectOutOfRange[] = "The object is too large or too far from the origin for this density.";
// The three result suffixes start with a hyphen, while the split pair below starts with an
// underscore.
inline constexpr char kZoraZoreSuffix[] = "-zorazore";
inline constexpr char kZaroDuvSuffix[] = "-zaroduv";
inline constexpr char kBooleanSuffix[] = "-boolean";
// The two split suffixes differ only in their last letter.
inline constexpr char kSplitASuffix[] = "_splitA";
inline constexpr char kSplitBSuffix[] = "_splitB";

}  // namespace msg
