#include "ziderarez/meshshells.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include "ziderarez/levelsetcheck.h"

WorldMesh getWorldMesh(const mudbox::Geometry& cGeometry) {
    WorldMesh w;
    const mudbox::Mesh* pMesh = cGeometry.CurrentLevel();
    if (!pMesh) return w;
    const unsigned int iVertexCount = pMesh->VertexCount(), iFaceCount = pMesh->FaceCount();
    const mudbox::Matrix m = cGeometry.Transformation()->ForwardMatrix();
    w.aPoints.resize(iVertexCount);
    for (unsigned int i = 0; i < iVertexCount; ++i) w.aPoints[i] = getWorldPoint(pMesh->VertexPosition(i), m);
    if (pMesh->Type() != 0) {
        w.aQuads.resize(iFaceCount);
        for (unsigned int f = 0; f < iFaceCount; ++f)
            w.aQuads[f] = openvdb::Vec4I(pMesh->FaceVertexIndex(f, 0), pMesh->FaceVertexIndex(f, 1),
                                         pMesh->FaceVertexIndex(f, 2), pMesh->FaceVertexIndex(f, 3));
    } else {
        w.aTriangles.resize(iFaceCount);
        for (unsigned int f = 0; f < iFaceCount; ++f)
            w.aTriangles[f] = openvdb::Vec3I(pMesh->FaceVertexIndex(f, 0), pMesh->FaceVertexIndex(f, 1),
                                             pMesh->FaceVertexIndex(f, 2));
    }
    return w;
}

namespace {

// Six times the volume between the origin and the triangle a b c, by its corners' order.
double tetra6(const openvdb::Vec3d& a, const openvdb::Vec3d& b, const openvdb::Vec3d& c) { return a.dot(b.cross(c)); }

// Per-shell sums over points or faces are shared out among threads when the shells are
// few (the usual result holds one or a handful), each task summing into its own list,
// in a fixed order so that every run sums alike; many shells are summed in one pass.
const std::size_t kFewShells = 64;
const std::size_t kGrain = 65536;

// Sums per shell over iCount items: fAdd(j, aSums) adds item j to its shell's sum,
// fJoin(a, b) adds the sum b to a.
template <class T, class Add, class Join>
std::vector<T> sumPerShell(std::size_t iShells, const T& cZero, std::size_t iCount, const Add& fAdd,
                           const Join& fJoin) {
    std::vector<T> aSums(iShells, cZero);
    if (iShells > kFewShells || iCount <= kGrain) {
        for (std::size_t j = 0; j < iCount; ++j) fAdd(j, aSums);
        return aSums;
    }
    return tbb::parallel_deterministic_reduce(
        tbb::blocked_range<std::size_t>(0, iCount, kGrain), aSums,
        [&](const tbb::blocked_range<std::size_t>& r, std::vector<T> a) {
            for (std::size_t j = r.begin(); j != r.end(); ++j) fAdd(j, a);
            return a;
        },
        [&](std::vector<T> a, const std::vector<T>& b) {
            for (std::size_t i = 0; i < a.size(); ++i) fJoin(a[i], b[i]);
            return a;
        });
}

}  // namespace

template <class Face>
MeshShells getMeshShells(const std::vector<openvdb::Vec3s>& aPoints, const std::vector<Face>& aFaces,
                         double dWinding) {
    const std::size_t iPoints = aPoints.size();
    std::vector<unsigned int> aParent(iPoints);
    std::iota(aParent.begin(), aParent.end(), 0u);
    auto root = [&](unsigned int v) {
        while (aParent[v] != v) v = aParent[v] = aParent[aParent[v]];
        return v;
    };
    const int iCorners = static_cast<int>(Face::size);
    for (const Face& f : aFaces) {
        // The face's root so far stays a root while its other corners join it: it is
        // found once a face, not once a corner.
        unsigned int a = root(f[0]);
        for (int k = 1; k < iCorners; ++k) {
            const unsigned int b = root(f[k]);
            if (a == b) continue;
            aParent[std::max(a, b)] = std::min(a, b);
            a = std::min(a, b);
        }
    }

    // A shell's root is its first point, so it is numbered before the rest of its points.
    MeshShells s;
    s.aShellOf.resize(iPoints);
    std::vector<unsigned int> aFirst;
    for (unsigned int v = 0; v < iPoints; ++v) {
        const unsigned int r = root(v);
        if (r == v) {
            s.aShellOf[v] = static_cast<unsigned int>(aFirst.size());
            aFirst.push_back(v);
        } else {
            s.aShellOf[v] = s.aShellOf[r];
        }
    }
    std::vector<unsigned int>().swap(aParent);

    const double dInfinity = std::numeric_limits<double>::infinity();
    ShellExtent cEmpty;
    cEmpty.vMin = openvdb::Vec3d(dInfinity);
    cEmpty.vMax = openvdb::Vec3d(-dInfinity);
    s.aShells = sumPerShell(
        aFirst.size(), cEmpty, iPoints,
        [&](std::size_t v, std::vector<ShellExtent>& a) {
            ShellExtent& c = a[s.aShellOf[v]];
            const openvdb::Vec3d p(aPoints[v]);
            c.vMin = openvdb::math::minComponent(c.vMin, p);
            c.vMax = openvdb::math::maxComponent(c.vMax, p);
        },
        [](ShellExtent& a, const ShellExtent& b) {
            a.vMin = openvdb::math::minComponent(a.vMin, b.vMin);
            a.vMax = openvdb::math::maxComponent(a.vMax, b.vMax);
        });
    // From the shell's first point, so that far shells keep their precision. A quad is
    // split along the diagonal the host takes once its corners are in the host's order.
    const std::vector<double> aVolumes = sumPerShell(
        aFirst.size(), 0.0, aFaces.size(),
        [&](std::size_t j, std::vector<double>& a) {
            const Face& f = aFaces[j];
            const unsigned int iShell = s.aShellOf[f[0]];
            const openvdb::Vec3d o(aPoints[aFirst[iShell]]);
            openvdb::Vec3d p[4];
            for (int k = 0; k < iCorners; ++k) p[k] = openvdb::Vec3d(aPoints[f[k]]) - o;
            double d = tetra6(p[0], p[1], p[2]);
            if (iCorners == 4)
                d = dWinding > 0.0 ? d + tetra6(p[0], p[2], p[3]) : tetra6(p[0], p[1], p[3]) + tetra6(p[1], p[2], p[3]);
            a[iShell] += d;
        },
        [](double& a, double b) { a += b; });
    for (std::size_t i = 0; i < aVolumes.size(); ++i) s.aShells[i].dVolume = aVolumes[i] * dWinding / 6.0;
    return s;
}

template MeshShells getMeshShells(const std::vector<openvdb::Vec3s>&, const std::vector<openvdb::Vec3I>&, double);
template MeshShells getMeshShells(const std::vector<openvdb::Vec3s>&, const std::vector<openvdb::Vec4I>&, double);

const std::vector<ShellExtent>& InputShells::shells() const {
    if (m_bRead) return m_aShells;
    m_bRead = true;
    for (const mudbox::Geometry* pInput : m_aInputs) {
        const WorldMesh w = getWorldMesh(*pInput);
        const std::size_t iPoints = w.aPoints.size();
        auto inMesh = [iPoints](const auto& f) {
            for (unsigned int k = 0; k < f.size; ++k)
                if (f[k] >= iPoints) return false;
            return true;
        };
        // The commands refuse corners outside the mesh before any level set is made.
        if (!std::all_of(w.aQuads.begin(), w.aQuads.end(), inMesh) ||
            !std::all_of(w.aTriangles.begin(), w.aTriangles.end(), inMesh))
            continue;
        const MeshShells s =
            w.aTriangles.empty() ? getMeshShells(w.aPoints, w.aQuads, 1.0) : getMeshShells(w.aPoints, w.aTriangles, 1.0);
        for (const ShellExtent& c : s.aShells)
            if (c.dVolume > 0.0) m_aShells.push_back(c);
    }
    std::sort(m_aShells.begin(), m_aShells.end(),
              [](const ShellExtent& a, const ShellExtent& b) { return a.vMin.x() < b.vMin.x(); });
    return m_aShells;
}

// Like: an input shell that lies wholly within the result shell's box grown by a voxel
// and encloses at least an eighth of a voxel (it is half a voxel across or more; not
// inside out, not flat). A shell smaller than a voxel converts only where a lattice
// point falls inside it, into a smaller shell around that point, so the input's is the
// larger of the two; an input shell far smaller than a voxel is below what the voxel
// size holds (a grain that happens to cover a lattice point). A sheet or sliver where
// large inputs meet lies within none of their boxes.
bool InputShells::hadShellLike(const ShellExtent& cShell, double dVoxelSize) const {
    if (!(cShell.dVolume > 0.0) || m_aInputs.empty()) return false;
    const std::vector<ShellExtent>& aShells = shells();
    const openvdb::Vec3d vLow = cShell.vMin - openvdb::Vec3d(dVoxelSize), vHigh = cShell.vMax + openvdb::Vec3d(dVoxelSize);
    const double dLeast = dVoxelSize * dVoxelSize * dVoxelSize / 8.0;
    auto it = std::lower_bound(aShells.begin(), aShells.end(), vLow.x(),
                               [](const ShellExtent& c, double x) { return c.vMin.x() < x; });
    for (; it != aShells.end() && it->vMin.x() <= vHigh.x(); ++it) {
        bool bWithin = it->dVolume >= dLeast;
        for (int k = 0; k < 3; ++k) bWithin = bWithin && it->vMin[k] >= vLow[k] && it->vMax[k] <= vHigh[k];
        if (bWithin) return true;
    }
    return false;
}
