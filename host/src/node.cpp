/*
 * Keeps process-wide registries of class descriptors, plugins and live nodes. A descriptor joins
 * its list when it is constructed and leaves when it is destroyed, and lookups first make sure the
 * host's own descriptors exist. Each node gets the next ID under a mutex when it is constructed,
 * and ByID finds it through a table until the node is destroyed. A plugin runs its initializer the
 * first time Initialize is called.
 */
#include "mudbox/node.h"

#include <mutex>
#include <unordered_map>

#include "mudbox/curve.h"
#include "mudbox/geometry.h"
#include "mudbox/scene.h"
#include "mudbox/stream.h"

namespace mudbox {

namespace {

// The registries live on the heap and are never destroyed: descriptors of other
// libraries register from their static initializers and unregister from their static
// destructors, in an order nobody controls.
QList<const ClassDesc*>& classRegistry() {
    static auto* p = new QList<const ClassDesc*>;
    return *p;
}

QList<Plugin*>& pluginRegistry() {
    static auto* p = new QList<Plugin*>;
    return *p;
}

struct NodeTable {
    std::mutex mutex;
    // The counter is incremented before use, so the first node gets ID 1 and no node ever has ID
    // 0.
    unsigned int iLastID = 0;
    std::unordered_map<unsigned int, Node*> nodes;
};

NodeTable& nodeTable() {
    static auto* p = new NodeTable;
    return *p;
}

// The host's own descriptors are made on first use; lookups make sure they exist.
void registerHostClasses() {
    // The lambda runs once. Each StaticClass call builds that class's static descriptor, whose
    // constructor appends it to the class registry.
    static const bool bDone = [] {
        Node::StaticClass();
        Operation::StaticClass();
        Mesh::StaticClass();
        SubdivisionLevel::StaticClass();
        Transformation::StaticClass();
        Geometry::StaticClass();
        Camera::StaticClass();
        CurveBase::StaticClass();
        MudboxCurve::StaticClass();
        Scene::StaticClass();
        return true;
    }();
    (void)bDone;
}

}  // namespace

// ---- ClassDesc

ClassDesc::ClassDesc(const ClassDesc* pParent, const ClassDesc*, const char* sName, const char* sDisplayName,
                     CreateInstancesFunc pFactory, int, int)
    : m_pParent(pParent),
      m_sName(QString::fromLatin1(sName ? sName : "")),
      m_sDisplayName(QString::fromLatin1(sDisplayName ? sDisplayName : "")),
      m_pFactory(pFactory) {
    classRegistry().append(this);
}

ClassDesc::~ClassDesc() { classRegistry().removeAll(this); }

// Walks the parent chain starting at this class, so a class counts as derived from itself; a null
// pOther gives false.
bool ClassDesc::IsDerivedFrom(const ClassDesc* pOther) const {
    if (!pOther) return false;
    for (const ClassDesc* p = this; p; p = p->m_pParent)
        if (p == pOther) return true;
    return false;
}

Node* ClassDesc::CreateInstances(unsigned int n) const { return m_pFactory ? m_pFactory(n) : nullptr; }

const ClassDesc* ClassDesc::Find(const QString& sName) {
    registerHostClasses();
    const QList<const ClassDesc*>& a = classRegistry();
    // Searched newest first, so a later descriptor with the same name hides an earlier one.
    for (int i = a.size() - 1; i >= 0; --i)
        if (a[i]->m_sName == sName) return a[i];
    return nullptr;
}

QList<const ClassDesc*> ClassDesc::All() {
    registerHostClasses();
    return classRegistry();
}

Node* ClassDesc::CreateInstance(const QString& sName) {
    const ClassDesc* p = Find(sName);
    return p ? p->CreateInstances(1) : nullptr;
}

// ---- Node

Node::Node() : m_iID(0), m_iInitializeCount(0) {
    NodeTable& t = nodeTable();
    // The lock keeps the ID increment and the table insert together against concurrent
    // constructors, destructors and ByID.
    std::lock_guard<std::mutex> lock(t.mutex);
    m_iID = ++t.iLastID;
    t.nodes.emplace(m_iID, this);
}

Node::~Node() {
    NodeTable& t = nodeTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.nodes.erase(m_iID);
}

void Node::Initialize() { ++m_iInitializeCount; }

QString Node::Name(const ClassDesc*) const { return m_sName; }

void Node::SetName(const QString& sName) { m_sName = sName; }

void Node::Serialize(Stream&) {}

const ClassDesc* Node::RuntimeClass() const { return StaticClass(); }

ClassDesc* Node::StaticClass() {
    static ClassDesc c(nullptr, nullptr, "Node", "Node", nullptr, 0, 0);
    return &c;
}

bool Node::IsKindOf(const ClassDesc* pClass) const {
    const ClassDesc* p = RuntimeClass();
    return p && p->IsDerivedFrom(pClass);
}

Node* Node::ByID(unsigned int iID) {
    // ID 0 stands for no node, which is also what Stream writes for a null reference.
    if (iID == 0) return nullptr;
    NodeTable& t = nodeTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.nodes.find(iID);
    return it == t.nodes.end() ? nullptr : it->second;
}

// ---- Plugin

Plugin::Plugin(const QString& sName, const QString& sDescription, const QString& sAuthor, const QString& sURL,
               const QString& sBuildDate, void (*pInitializer)())
    : m_sName(sName),
      m_sDescription(sDescription),
      m_sAuthor(sAuthor),
      m_sURL(sURL),
      m_sBuildDate(sBuildDate),
      m_pInitializer(pInitializer),
      m_bInitialized(false) {
    pluginRegistry().append(this);
}

Plugin::~Plugin() { pluginRegistry().removeAll(this); }

void Plugin::Initialize() {
    if (m_bInitialized) return;
    // The flag is set before the initializer runs, so a call to Initialize from inside it returns
    // at once and the initializer runs at most once.
    m_bInitialized = true;
    if (m_pInitializer) m_pInitializer();
}

QList<Plugin*> Plugin::All() { return pluginRegistry(); }

Plugin* Plugin::Find(const QString& sName) {
    // Returns the first match in registration order, unlike ClassDesc::Find.
    for (Plugin* p : pluginRegistry())
        if (p->m_sName == sName) return p;
    return nullptr;
}

// ---- Operation

Operation::Operation() {}

Operation::~Operation() {}

const ClassDesc* Operation::RuntimeClass() const { return StaticClass(); }

ClassDesc* Operation::StaticClass() {
    static ClassDesc c(Node::StaticClass(), Node::StaticClass(), "Operation", "Operation", nullptr, 0, 0);
    return &c;
}

}  // namespace mudbox
