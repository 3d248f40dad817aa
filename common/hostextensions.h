// The host calls this plug-in makes beyond the host services it is written against,
// kept here so that a build against another host changes this one header:
// - Stream::IsFailed and Stream::UnresolvedReferenceCount, to tell a record cut short
//   from one that holds zeros, and a reference to a node that no longer lives from a
//   stored null reference. Without them a cut or dangling record is judged only by
//   the values it reads (null targets, states, positions), so these faults would pass.
// - mudbox::Error::s_cBadAlloc and mudbox::Error::Message, to tell the host's refusal
//   of memory from its other errors and to name the latter in the error box.
// - Camera::Position and Camera::IsOrthographic, to tell a view that cannot shape
//   ZaroDuv's cutting solid and to keep a perspective solid in front of the eye.
//   Without them every view would be taken as usable and orthographic.
// - Geometry::IsVisible and Geometry::IsLocked, reading the two source switches, so
//   that DynaGeo's revert puts back the values its apply found. Without them revert
//   would set the switches to the values a fresh geometry has.
#pragma once

#include <mudbox/array.h>
#include <mudbox/camera.h>
#include <mudbox/geometry.h>
#include <mudbox/stream.h>

// Watches the reading of one record: made before the first item is read, asked after
// the last.
class RecordReadCheck {
public:
    explicit RecordReadCheck(const mudbox::Stream& s) : m_s(s), m_iUnresolved(s.UnresolvedReferenceCount()) {}

    // True when a read ran past the end of the stream or a node reference named a node
    // that no longer lives.
    bool isDamaged() const { return m_s.IsFailed() || m_s.UnresolvedReferenceCount() != m_iUnresolved; }

private:
    const mudbox::Stream& m_s;
    unsigned int m_iUnresolved;
};

// True for the host's refusal of memory (a null error counts as one).
inline bool isHostMemoryError(const mudbox::Error* pError) {
    return !pError || pError == &mudbox::Error::s_cBadAlloc;
}

// The host's own words for an error; may be null.
inline const char* getHostErrorReason(const mudbox::Error* pError) { return pError ? pError->Message() : nullptr; }

// The eye of the camera, in world space.
inline mudbox::Vector getCameraEye(const mudbox::Camera& cCamera) { return cCamera.Position(); }
// True for a camera whose view has no perspective.
inline bool isOrthographicCamera(const mudbox::Camera& cCamera) { return cCamera.IsOrthographic(); }

// The values of a geometry's two source switches.
inline bool getFirstSourceSwitch(const mudbox::Geometry& cGeometry) { return cGeometry.IsVisible(); }
inline bool getSecondSourceSwitch(const mudbox::Geometry& cGeometry) { return cGeometry.IsLocked(); }
