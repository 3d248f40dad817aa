// The ring as the triangulation sees it: points in a circular doubly linked list, and
// the few tests on them that every stage shares.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The triangulation's own parts, hidden outside the plug-in's library (here and in the
// other headers of the namespace): calls between its files then go straight to their
// target instead of through the library's table of symbols, which costs small rings a
// per cent or two.
namespace ringclip __attribute__((visibility("hidden"))) {

// One cache line: an ear test reads many nodes, mostly one line each. A node's index
// into the input ring follows from its place in the buffer.
struct alignas(64) Node {
    double x = 0.0, y = 0.0;
    Node* prev = nullptr;
    Node* next = nullptr;
    Node* prevZ = nullptr;  // neighbours on the z-order curve (zorderlist.h)
    Node* nextZ = nullptr;
    std::uint32_t z = 0;       // its code on that curve
    std::uint32_t iLoop = 0;   // the loop it belongs to once crossings are undone
    std::uint32_t iWalk = 0;   // last ring walk that passed the node
    bool bRemoved = false;
    bool bReflex = false;  // counted as a corner that can block an ear
};
static_assert(sizeof(Node) == 64, "a node fills one cache line");

// An axis-aligned box; left unset where it is made, as the searches fill arrays of them.
struct Box {
    double x0, y0, x1, y1;
};

// p lies in r (on its sides too).
inline bool inBox(const Box& r, const Node* p) { return p->x >= r.x0 && p->x <= r.x1 && p->y >= r.y0 && p->y <= r.y1; }

// The box of the triangle abc, which an ear test reads before the triangle itself.
inline Box boxOf(const Node* a, const Node* b, const Node* c) {
    // Pairwise: the list form walks an array in memory.
    return {std::min(a->x, std::min(b->x, c->x)), std::min(a->y, std::min(b->y, c->y)),
            std::max(a->x, std::max(b->x, c->x)), std::max(a->y, std::max(b->y, c->y))};
}

// Twice the signed area of (p, q, r): positive for a left (counter-clockwise) turn.
inline double cross(const Node* p, const Node* q, const Node* r) {
    return (q->x - p->x) * (r->y - p->y) - (q->y - p->y) * (r->x - p->x);
}

// The classic bound on the rounding of a sum of two products of differences, relative
// to the products' size: (3 + 16 eps) eps. The points lie in the ring's scaled box,
// whose sides are below one, so each product is below one and the bound below
// 2 kTurnError: most turns are beyond that and need no bound of their own.
constexpr double kTurnError = 3.3306690738754716e-16;

// cross(), or 0 where its rounding could have given the wrong sign: a turn this
// returns as left or right is one in exact arithmetic too.
inline double orient(const Node* p, const Node* q, const Node* r) {
    const double fLeft = (q->x - p->x) * (r->y - p->y), fRight = (q->y - p->y) * (r->x - p->x);
    const double f = fLeft - fRight;
    if (std::fabs(f) > 2.0 * kTurnError) return f;
    return std::fabs(f) > kTurnError * (std::fabs(fLeft) + std::fabs(fRight)) ? f : 0.0;
}

// orient(p, q, r) > 0, told by one comparison for most turns.
inline bool turnsLeft(const Node* p, const Node* q, const Node* r) {
    const double fLeft = (q->x - p->x) * (r->y - p->y), fRight = (q->y - p->y) * (r->x - p->x);
    const double f = fLeft - fRight;
    if (f > 2.0 * kTurnError) return true;
    if (f < -2.0 * kTurnError) return false;
    return f > kTurnError * (std::fabs(fLeft) + std::fabs(fRight));
}

inline bool equals(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }

// A corner that can block an ear: reflex or straight, in a ring of three or more.
inline bool blocksEars(const Node* p) { return p->prev != p->next && cross(p->prev, p, p->next) <= 0.0; }

// Grows v to hold n and returns its start; what it held is left to be overwritten, so
// that a buffer kept between calls costs no clearing.
template <typename T>
T* room(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
}

inline int sign(double v) { return (v > 0.0) - (v < 0.0); }

// q on segment pr, given that the three are collinear.
inline bool onSegment(const Node* p, const Node* q, const Node* r) {
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y) &&
           q->y >= std::min(p->y, r->y);
}

// Segments p1q1 and p2q2 share a point (touching counts).
inline bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2) {
    const int o1 = sign(cross(p1, q1, p2)), o2 = sign(cross(p1, q1, q2));
    const int o3 = sign(cross(p2, q2, p1)), o4 = sign(cross(p2, q2, q1));
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && onSegment(p1, p2, q1)) || (o2 == 0 && onSegment(p1, q2, q1)) ||
           (o3 == 0 && onSegment(p2, p1, q2)) || (o4 == 0 && onSegment(p2, q1, q2));
}

// (x, y) inside or on the counter-clockwise triangle abc; a point on a itself does not
// count, so a ring that touches itself at a can still be clipped there.
inline bool inTriangle(const Node* a, const Node* b, const Node* c, double x, double y) {
    if (x == a->x && y == a->y) return false;
    // Each side's turn taken about (x, y): fewer values live across the test of many
    // points than with the sides' own differences, which the compiler would keep.
    auto side = [x, y](const Node* p, const Node* q) { return (p->x - x) * (q->y - y) - (q->x - x) * (p->y - y); };
    return side(a, b) >= 0.0 && side(b, c) >= 0.0 && side(c, a) >= 0.0;
}

// Does the diagonal ab leave a into the ring's interior?
inline bool locallyInside(const Node* a, const Node* b) {
    if (cross(a->prev, a, a->next) > 0.0)  // convex corner
        return cross(a, a->next, b) >= 0.0 && cross(a, a->prev, b) <= 0.0;
    return cross(a, a->prev, b) < 0.0 || cross(a, a->next, b) > 0.0;
}

}  // namespace ringclip
