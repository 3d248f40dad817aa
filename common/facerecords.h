// Plain face and edge records shared by the tools.
#pragma once

#include <cstdint>

// One face: vertex indices in winding order. A triangle uses the first three corners.
struct FaceCornerInfo {
    std::int32_t corners[4];
};

// One directed side of one face.
struct EdgeMapInfo {
    std::int32_t faceIndex;
    std::int32_t edgeIndex;  // 0..2 for a triangle, 0..3 for a quad, in winding order
    std::int32_t startVertex;
    std::int32_t endVertex;
};
