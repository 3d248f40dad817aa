// The host's class model: nodes with unique ids and names, class descriptors kept in a
// registry that creates instances by class name, plug-in descriptors, and operations.
#pragma once

#include <QList>
#include <QString>

namespace mudbox {

class Node;
class Stream;

typedef Node* (*CreateInstancesFunc)(unsigned int iCount);

// Describes one class. Constructing a descriptor registers it under its name;
// destroying it unregisters it.
class ClassDesc {
public:
    ClassDesc(const ClassDesc* pParent, const ClassDesc* pParent2, const char* sName,
              const char* sDisplayName, CreateInstancesFunc pFactory, int iReserved1, int iReserved2);
    ~ClassDesc();
    ClassDesc(const ClassDesc&) = delete;
    ClassDesc& operator=(const ClassDesc&) = delete;

    QString Name() const { return m_sName; }
    QString DisplayName() const { return m_sDisplayName; }
    const ClassDesc* Parent() const { return m_pParent; }
    CreateInstancesFunc Factory() const { return m_pFactory; }
    // True for this class and every class derived from it.
    bool IsDerivedFrom(const ClassDesc* pOther) const;
    // Creates through the factory; null without one. n >= 2 gives the first of an array.
    Node* CreateInstances(unsigned int n = 1) const;

    // The registry.
    static const ClassDesc* Find(const QString& sName);
    static QList<const ClassDesc*> All();
    // Creates one instance of the class registered under sName; null when unknown.
    static Node* CreateInstance(const QString& sName);

private:
    const ClassDesc* m_pParent;
    QString m_sName, m_sDisplayName;
    CreateInstancesFunc m_pFactory;
};

// Every host object. Ids are 32-bit, unique and never reused within a run.
class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Called once by factories after construction.
    virtual void Initialize();
    // The pType argument is for names per class; the stand-in keeps one name per node.
    virtual QString Name(const ClassDesc* pType = nullptr) const;
    virtual void SetName(const QString& sName);
    virtual void Serialize(Stream& s);
    virtual const ClassDesc* RuntimeClass() const;
    static ClassDesc* StaticClass();

    unsigned int ID() const { return m_iID; }
    bool IsKindOf(const ClassDesc* pClass) const;
    // How often Initialize ran on this node (stand-in bookkeeping for tests).
    int InitializeCount() const { return m_iInitializeCount; }

    // The live node with this id, or null.
    static Node* ByID(unsigned int iID);

private:
    unsigned int m_iID;
    int m_iInitializeCount;
    QString m_sName;
};

// The usual factory of a node class: one initialized T for n < 2; otherwise the first
// of n made in one array allocation (release with delete[] on T*), initialized in
// index order.
template <class T>
Node* CreateInitializedInstances(unsigned int n) {
    if (n < 2) {
        T* p = new T;
        p->Initialize();
        return p;
    }
    T* a = new T[n];
    for (unsigned int i = 0; i < n; ++i) a[i].Initialize();
    return a;
}

// The plug-in descriptor. A library declares one with static storage; constructing it
// puts it in the host's plug-in registry.
class Plugin {
public:
    Plugin(const QString& sName, const QString& sDescription, const QString& sAuthor,
           const QString& sURL, const QString& sBuildDate, void (*pInitializer)());
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    QString Name() const { return m_sName; }
    QString Description() const { return m_sDescription; }
    QString Author() const { return m_sAuthor; }
    QString URL() const { return m_sURL; }
    QString BuildDate() const { return m_sBuildDate; }
    void (*Initializer() const)() { return m_pInitializer; }
    // Runs the initializer once; later calls do nothing.
    void Initialize();
    bool IsInitialized() const { return m_bInitialized; }

    static QList<Plugin*> All();
    static Plugin* Find(const QString& sName);

private:
    QString m_sName, m_sDescription, m_sAuthor, m_sURL, m_sBuildDate;
    void (*m_pInitializer)();
    bool m_bInitialized;
};

// An undoable change. The kernel applies it with ExecuteAndInvert and calls it again
// for undo and redo.
class Operation : public Node {
public:
    Operation();
    ~Operation() override;
    virtual bool ExecuteAndInvert() = 0;
    const ClassDesc* RuntimeClass() const override;
    static ClassDesc* StaticClass();
};

}  // namespace mudbox
