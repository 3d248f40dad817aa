#include "ziderarez/triangulate.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// One ring point in a circular doubly linked list, plus its place in the z-order list.
struct Node {
    std::uint32_t i;  // index into the input ring
    double x, y;
    Node* prev = nullptr;
    Node* next = nullptr;
    std::uint32_t z = 0;
    Node* prevZ = nullptr;
    Node* nextZ = nullptr;
};

// Twice the signed area of (p, q, r): positive for a left (counter-clockwise) turn.
double cross(const Node* p, const Node* q, const Node* r) {
    return (q->x - p->x) * (r->y - p->y) - (q->y - p->y) * (r->x - p->x);
}

bool equals(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }

int sign(double v) { return (v > 0.0) - (v < 0.0); }

// q on segment pr, given that the three are collinear.
bool onSegment(const Node* p, const Node* q, const Node* r) {
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y) &&
           q->y >= std::min(p->y, r->y);
}

// Segments p1q1 and p2q2 share a point (touching counts).
bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2) {
    int o1 = sign(cross(p1, q1, p2));
    int o2 = sign(cross(p1, q1, q2));
    int o3 = sign(cross(p2, q2, p1));
    int o4 = sign(cross(p2, q2, q1));
    if (o1 != o2 && o3 != o4) return true;
    if (o1 == 0 && onSegment(p1, p2, q1)) return true;
    if (o2 == 0 && onSegment(p1, q2, q1)) return true;
    if (o3 == 0 && onSegment(p2, p1, q2)) return true;
    if (o4 == 0 && onSegment(p2, q1, q2)) return true;
    return false;
}

// p inside or on the counter-clockwise triangle abc; a point on a itself does not
// count, so a ring that touches itself at a can still be clipped there.
bool inTriangle(const Node* a, const Node* b, const Node* c, const Node* p) {
    if (p->x == a->x && p->y == a->y) return false;
    return cross(a, b, p) >= 0.0 && cross(b, c, p) >= 0.0 && cross(c, a, p) >= 0.0;
}

// Does the diagonal ab leave a into the polygon's interior?
bool locallyInside(const Node* a, const Node* b) {
    if (cross(a->prev, a, a->next) > 0.0)  // convex corner
        return cross(a, a->next, b) >= 0.0 && cross(a, a->prev, b) <= 0.0;
    return cross(a, a->prev, b) < 0.0 || cross(a, a->next, b) > 0.0;
}

// Is the midpoint of ab inside the ring (even-odd rule)?
bool middleInside(const Node* a, const Node* b) {
    const double px = (a->x + b->x) * 0.5, py = (a->y + b->y) * 0.5;
    bool bInside = false;
    const Node* p = a;
    do {
        const Node* n = p->next;
        if ((p->y > py) != (n->y > py) && n->y != p->y && px < (n->x - p->x) * (py - p->y) / (n->y - p->y) + p->x)
            bInside = !bInside;
        p = n;
    } while (p != a);
    return bInside;
}

// Does ab cross any edge of the ring that does not end in a or b?
bool intersectsRing(const Node* a, const Node* b) {
    const Node* p = a;
    do {
        const Node* n = p->next;
        if (p->i != a->i && n->i != a->i && p->i != b->i && n->i != b->i && intersects(p, n, a, b)) return true;
        p = n;
    } while (p != a);
    return false;
}

bool isValidDiagonal(const Node* a, const Node* b) {
    if (a->next->i == b->i || a->prev->i == b->i || intersectsRing(a, b)) return false;
    // Inside, and not making two sectors that face each other; or a zero-length
    // diagonal between two reflex copies of one point.
    return (locallyInside(a, b) && locallyInside(b, a) && middleInside(a, b) &&
            (cross(a->prev, a, b->prev) != 0.0 || cross(a, b->prev, b) != 0.0)) ||
           (equals(a, b) && cross(a->prev, a, a->next) < 0.0 && cross(b->prev, b, b->next) < 0.0);
}

class Triangulator {
public:
    explicit Triangulator(std::vector<std::uint32_t>& aOut) : m_aOut(aOut) {}

    void run(const std::vector<std::array<double, 2>>& aRing) {
        const std::size_t n = aRing.size();
        if (n < 3) return;
        double fArea = 0.0;
        m_fMinX = m_fMaxX = aRing[0][0];
        m_fMinY = m_fMaxY = aRing[0][1];
        for (std::size_t k = 0, j = n - 1; k < n; j = k++) {
            const auto& p = aRing[k];
            if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
            fArea += (aRing[j][0] - p[0]) * (aRing[j][1] + p[1]);
            m_fMinX = std::min(m_fMinX, p[0]);
            m_fMaxX = std::max(m_fMaxX, p[0]);
            m_fMinY = std::min(m_fMinY, p[1]);
            m_fMaxY = std::max(m_fMaxY, p[1]);
        }
        // The list always runs counter-clockwise, so ears are left turns.
        Node* pLast = nullptr;
        if (fArea >= 0.0) {
            for (std::size_t k = 0; k < n; ++k) pLast = insert(static_cast<std::uint32_t>(k), aRing[k], pLast);
        } else {
            for (std::size_t k = n; k-- > 0;) pLast = insert(static_cast<std::uint32_t>(k), aRing[k], pLast);
        }
        if (equals(pLast, pLast->next)) {
            Node* pNext = pLast->next;
            remove(pLast);
            pLast = pNext;
        }
        if (pLast->next == pLast->prev) return;

        m_aOut.reserve(3 * (n - 2));
        m_bHashed = n > 80;
        if (m_bHashed) {
            double fSize = std::max(m_fMaxX - m_fMinX, m_fMaxY - m_fMinY);
            m_fInvSize = fSize > 0.0 ? 32767.0 / fSize : 0.0;
        }

        m_aJobs.push_back({pLast, 0});
        while (!m_aJobs.empty()) {
            Job j = m_aJobs.back();
            m_aJobs.pop_back();
            clipEars(j.pEar, j.iPass);
        }
    }

private:
    struct Job {
        Node* pEar;
        int iPass;  // 0 plain, 1 after removing repeated and collinear points, 2 after curing crossings
    };

    Node* insert(std::uint32_t i, const std::array<double, 2>& p, Node* pLast) {
        m_aNodes.emplace_back();
        Node* q = &m_aNodes.back();
        q->i = i;
        q->x = p[0];
        q->y = p[1];
        if (!pLast) {
            q->prev = q->next = q;
        } else {
            q->next = pLast->next;
            q->prev = pLast;
            pLast->next->prev = q;
            pLast->next = q;
        }
        return q;
    }

    static void remove(Node* p) {
        p->next->prev = p->prev;
        p->prev->next = p->next;
        if (p->prevZ) p->prevZ->nextZ = p->nextZ;
        if (p->nextZ) p->nextZ->prevZ = p->prevZ;
    }

    void emit(const Node* a, const Node* b, const Node* c) {
        m_aOut.push_back(a->i);
        m_aOut.push_back(b->i);
        m_aOut.push_back(c->i);
    }

    // Morton code of a point on a 32768 x 32768 lattice over the ring's box.
    std::uint32_t zOrder(double x, double y) const {
        auto cell = [this](double v) {
            v *= m_fInvSize;
            if (!(v >= 0.0)) v = 0.0;
            if (v > 32767.0) v = 32767.0;
            std::uint32_t u = static_cast<std::uint32_t>(v);
            u = (u | (u << 8)) & 0x00FF00FFu;
            u = (u | (u << 4)) & 0x0F0F0F0Fu;
            u = (u | (u << 2)) & 0x33333333u;
            u = (u | (u << 1)) & 0x55555555u;
            return u;
        };
        return cell(x - m_fMinX) | (cell(y - m_fMinY) << 1);
    }

    // Builds the z-order list of the ring that holds pStart.
    void index(Node* pStart) {
        m_aSorted.clear();
        Node* p = pStart;
        do {
            p->z = zOrder(p->x, p->y);
            m_aSorted.push_back(p);
            p = p->next;
        } while (p != pStart);
        std::sort(m_aSorted.begin(), m_aSorted.end(), [](const Node* a, const Node* b) { return a->z < b->z; });
        for (std::size_t k = 0; k < m_aSorted.size(); ++k) {
            m_aSorted[k]->prevZ = k ? m_aSorted[k - 1] : nullptr;
            m_aSorted[k]->nextZ = k + 1 < m_aSorted.size() ? m_aSorted[k + 1] : nullptr;
        }
    }

    // A reflex point of the ring inside the triangle blocks the ear (a convex one
    // inside always comes with a reflex one, so testing reflex points suffices).
    static bool blocks(const Node* a, const Node* b, const Node* c, const Node* p) {
        return p != a && p != b && p != c && inTriangle(a, b, c, p) && cross(p->prev, p, p->next) <= 0.0;
    }

    static bool isEar(const Node* pEar) {
        const Node *a = pEar->prev, *b = pEar, *c = pEar->next;
        if (cross(a, b, c) <= 0.0) return false;
        for (const Node* p = c->next; p != a; p = p->next)
            if (blocks(a, b, c, p)) return false;
        return true;
    }

    bool isEarHashed(const Node* pEar) const {
        const Node *a = pEar->prev, *b = pEar, *c = pEar->next;
        if (cross(a, b, c) <= 0.0) return false;
        const double x0 = std::min({a->x, b->x, c->x}), x1 = std::max({a->x, b->x, c->x});
        const double y0 = std::min({a->y, b->y, c->y}), y1 = std::max({a->y, b->y, c->y});
        // Every point of the box has a code between the codes of its corners.
        const std::uint32_t iMinZ = zOrder(x0, y0), iMaxZ = zOrder(x1, y1);
        auto inBox = [&](const Node* p) { return p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1; };
        const Node* p = pEar->prevZ;
        const Node* q = pEar->nextZ;
        while (p && p->z >= iMinZ && q && q->z <= iMaxZ) {
            if (inBox(p) && blocks(a, b, c, p)) return false;
            p = p->prevZ;
            if (inBox(q) && blocks(a, b, c, q)) return false;
            q = q->nextZ;
        }
        for (; p && p->z >= iMinZ; p = p->prevZ)
            if (inBox(p) && blocks(a, b, c, p)) return false;
        for (; q && q->z <= iMaxZ; q = q->nextZ)
            if (inBox(q) && blocks(a, b, c, q)) return false;
        return true;
    }

    // Drops repeated points and points on a line with their neighbours between
    // pStart and pEnd (the whole ring when they are the same); returns a node that is
    // still in the ring.
    static Node* filter(Node* pStart, Node* pEnd = nullptr) {
        if (!pEnd) pEnd = pStart;
        Node* p = pStart;
        bool bAgain;
        do {
            bAgain = false;
            if (equals(p, p->next) || cross(p->prev, p, p->next) == 0.0) {
                remove(p);
                p = pEnd = p->prev;
                if (p == p->next) break;
                bAgain = true;
            } else {
                p = p->next;
            }
        } while (bAgain || p != pEnd);
        return pEnd;
    }

    // Clips ears off the ring until three points are left; when a full round finds no
    // ear, queues the ring again in the next, more forgiving pass.
    void clipEars(Node* pEar, int iPass) {
        if (!pEar) return;
        if (iPass == 0 && m_bHashed) index(pEar);
        Node* pStop = pEar;
        while (pEar->prev != pEar->next) {
            Node* pPrev = pEar->prev;
            Node* pNext = pEar->next;
            if (m_bHashed ? isEarHashed(pEar) : isEar(pEar)) {
                emit(pPrev, pEar, pNext);
                remove(pEar);
                // Skipping the next point gives fewer slivers.
                pEar = pStop = pNext->next;
                continue;
            }
            pEar = pNext;
            if (pEar == pStop) {
                if (iPass == 0)
                    m_aJobs.push_back({filter(pEar), 1});
                else if (iPass == 1)
                    m_aJobs.push_back({cureLocalCrossings(filter(pEar)), 2});
                else
                    split(pEar);
                return;
            }
        }
    }

    // Where the edges a-p and p.next-b cross, the ring makes a small loop: cut it off
    // as the triangle (a, p, b) and join a to b.
    Node* cureLocalCrossings(Node* pStart) {
        Node* p = pStart;
        do {
            Node* a = p->prev;
            Node* b = p->next->next;
            if (!equals(a, b) && intersects(a, p, p->next, b) && locallyInside(a, b) && locallyInside(b, a)) {
                // The loop may run either way; the triangle keeps the common winding.
                if (cross(a, p, b) >= 0.0)
                    emit(a, p, b);
                else
                    emit(a, b, p);
                remove(p);
                remove(p->next);
                p = pStart = b;
            }
            p = p->next;
        } while (p != pStart);
        return filter(p);
    }

    // Links a to b with a diagonal, making two rings; returns b's copy, which is in the
    // ring that does not hold a.
    Node* splitAt(Node* a, Node* b) {
        m_aNodes.emplace_back();
        Node* a2 = &m_aNodes.back();
        m_aNodes.emplace_back();
        Node* b2 = &m_aNodes.back();
        a2->i = a->i;
        a2->x = a->x;
        a2->y = a->y;
        b2->i = b->i;
        b2->x = b->x;
        b2->y = b->y;
        Node* an = a->next;
        Node* bp = b->prev;
        a->next = b;
        b->prev = a;
        a2->next = an;
        an->prev = a2;
        b2->next = a2;
        a2->prev = b2;
        bp->next = b2;
        b2->prev = bp;
        return b2;
    }

    // Last resort for a ring without ears: split it along the first valid diagonal and
    // triangulate both halves afresh. Without any valid diagonal the rest is dropped.
    void split(Node* pStart) {
        Node* a = pStart;
        do {
            for (Node* b = a->next->next; b != a->prev; b = b->next) {
                if (a->i != b->i && isValidDiagonal(a, b)) {
                    Node* c = splitAt(a, b);
                    a = filter(a, a->next);
                    c = filter(c, c->next);
                    m_aJobs.push_back({a, 0});
                    m_aJobs.push_back({c, 0});
                    return;
                }
            }
            a = a->next;
        } while (a != pStart);
    }

    std::vector<std::uint32_t>& m_aOut;
    std::deque<Node> m_aNodes;  // stable addresses while nodes are added
    std::vector<Job> m_aJobs;
    std::vector<Node*> m_aSorted;
    bool m_bHashed = false;
    double m_fMinX = 0.0, m_fMinY = 0.0, m_fMaxX = 0.0, m_fMaxY = 0.0, m_fInvSize = 0.0;
};

}  // namespace

std::vector<std::uint32_t> triangulateRing(const std::vector<std::array<double, 2>>& aRing) {
    std::vector<std::uint32_t> aTriangles;
    Triangulator(aTriangles).run(aRing);
    return aTriangles;
}
