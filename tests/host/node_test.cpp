// Class registry, node ids, plug-in registry and streams.
#include <gtest/gtest.h>

#include <QByteArray>

#include "support/hosttest.h"

using mudbox::ClassDesc;
using mudbox::Geometry;
using mudbox::Node;
using mudbox::Stream;
using mudbox::Vector;

// Find and CreateInstance answer different questions: Mesh is a registered class, but it has no
// factory, so CreateInstance gives null for it.
TEST_F(HostTest, RegistryFindsAndCreatesByName) {
    EXPECT_EQ(ClassDesc::Find("Geometry"), Geometry::StaticClass());
    EXPECT_EQ(ClassDesc::Find("Operation"), mudbox::Operation::StaticClass());
    EXPECT_TRUE(ClassDesc::All().contains(mudbox::SubdivisionLevel::StaticClass()));
    EXPECT_EQ(ClassDesc::Find("NoSuchClass"), nullptr);
    EXPECT_EQ(ClassDesc::CreateInstance("NoSuchClass"), nullptr);
    EXPECT_EQ(ClassDesc::CreateInstance("Mesh"), nullptr);  // no factory

    // CreateInstance hands back a Node pointer. The dynamic_cast checks that the factory built the
    // derived type. An InitializeCount of 1 shows that creating through the registry runs
    // Initialize exactly once.
    Node* n = ClassDesc::CreateInstance("Geometry");
    ASSERT_NE(n, nullptr);
    auto* g = dynamic_cast<Geometry*>(n);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->InitializeCount(), 1);
    EXPECT_EQ(g->RuntimeClass(), Geometry::StaticClass());
    EXPECT_TRUE(g->Name().isEmpty());
    EXPECT_TRUE(g->IsVisible());
    EXPECT_FALSE(g->IsLocked());
    EXPECT_EQ(g->CurrentLevel(), nullptr);
    delete g;

    // CreateInstances returns the first element of an array typed as Node*. It must be cast back
    // to Geometry* before indexing, since indexing through Node* would step by the size of Node.
    // The array is released with delete[] through that same type.
    Node* a = Geometry::CreateInstances(3);
    auto* aGeometries = static_cast<Geometry*>(a);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(aGeometries[i].InitializeCount(), 1);
    delete[] aGeometries;
    // A count of 0 still yields a single initialized object. It is released with plain delete, not
    // delete[].
    Node* one = Geometry::CreateInstances(0);
    EXPECT_EQ(one->InitializeCount(), 1);
    delete one;
}

// IsDerivedFrom holds for the class itself and for every ancestor up to Node. It is false for a
// sibling branch and for null.
TEST_F(HostTest, ClassTreeAndLocalDescriptors) {
    const ClassDesc* level = mudbox::SubdivisionLevel::StaticClass();
    EXPECT_TRUE(level->IsDerivedFrom(mudbox::Mesh::StaticClass()));
    EXPECT_TRUE(level->IsDerivedFrom(Node::StaticClass()));
    EXPECT_TRUE(level->IsDerivedFrom(level));
    EXPECT_FALSE(level->IsDerivedFrom(Geometry::StaticClass()));
    EXPECT_FALSE(level->IsDerivedFrom(nullptr));
    EXPECT_TRUE(mudbox::MudboxCurve::StaticClass()->IsDerivedFrom(mudbox::CurveBase::StaticClass()));
    // Each listed class hangs directly under Node. The streamed name tells which class failed.
    for (const ClassDesc* c : {Geometry::StaticClass(), mudbox::Transformation::StaticClass(),
                               mudbox::Camera::StaticClass(), mudbox::Scene::StaticClass(),
                               mudbox::CurveBase::StaticClass(), mudbox::Mesh::StaticClass(),
                               mudbox::Operation::StaticClass()})
        EXPECT_EQ(c->Parent(), Node::StaticClass()) << c->Name().toStdString();

    // IsKindOf works on an instance through its runtime class, so a MudboxCurve counts as a
    // CurveBase but not as a Geometry.
    mudbox::MudboxCurve curve;
    EXPECT_TRUE(curve.IsKindOf(mudbox::CurveBase::StaticClass()));
    EXPECT_FALSE(curve.IsKindOf(Geometry::StaticClass()));
    {
        // A descriptor built on the stack is findable by its name for as long as it lives, and it
        // reaches Node through the Operation descriptor it is built from. Leaving the block takes
        // it out of the registry again, as the Find after the block checks.
        ClassDesc local(mudbox::Operation::StaticClass(), mudbox::Operation::StaticClass(), "LocalOp", "Local Op",
                        nullptr, 0, 0);
        EXPECT_EQ(ClassDesc::Find("LocalOp"), &local);
        EXPECT_EQ(local.DisplayName(), QStringLiteral("Local Op"));
        EXPECT_TRUE(local.IsDerivedFrom(Node::StaticClass()));
    }
    EXPECT_EQ(ClassDesc::Find("LocalOp"), nullptr);
}

// Ids start at 1 and grow with each new node. The id of a deleted node is not handed out again: c
// gets an id above b's, not a's freed one. Id 0 never maps to a node.
TEST_F(HostTest, NodeIdsAreUniqueAndNeverReused) {
    auto* a = new mudbox::Camera;
    auto* b = new mudbox::Camera;
    EXPECT_GE(a->ID(), 1u);
    EXPECT_GT(b->ID(), a->ID());
    EXPECT_EQ(Node::ByID(a->ID()), a);
    const unsigned int iA = a->ID();
    delete a;
    EXPECT_EQ(Node::ByID(iA), nullptr);
    auto* c = new mudbox::Camera;
    EXPECT_GT(c->ID(), b->ID());
    EXPECT_EQ(Node::ByID(0), nullptr);
    c->SetName("cam");
    EXPECT_EQ(c->Name(), QStringLiteral("cam"));
    // The Camera was built with new, not through the registry. After this explicit call the count
    // is 1, so plain construction alone does not run Initialize.
    c->Initialize();
    EXPECT_EQ(c->InitializeCount(), 1);
    delete b;
    delete c;
}

namespace {
// File-level counter that records how often the plug-in's init callback ran. The test resets it
// first, because the value would otherwise carry over from earlier runs.
int g_iInitCalls = 0;
void countInit() { ++g_iInitCalls; }
}  // namespace

TEST_F(HostTest, PluginRegistryAndSingleInitialization) {
    g_iInitCalls = 0;
    {
        // The plug-in is findable by its name only while it lives. The second Initialize call must
        // not run the callback again, so the count stays at 1.
        mudbox::Plugin p("HostTestPlugin", "desc", "me", "url", "date", countInit);
        EXPECT_EQ(mudbox::Plugin::Find("HostTestPlugin"), &p);
        EXPECT_TRUE(mudbox::Plugin::All().contains(&p));
        EXPECT_FALSE(p.IsInitialized());
        p.Initialize();
        p.Initialize();
        EXPECT_EQ(g_iInitCalls, 1);
        EXPECT_TRUE(p.IsInitialized());
    }
    EXPECT_EQ(mudbox::Plugin::Find("HostTestPlugin"), nullptr);
}

TEST_F(HostTest, StreamRoundTripWithReferences) {
    auto* live = new mudbox::Camera;
    auto* gone = new mudbox::Camera;
    mudbox::Store<Vector> aPoints("points");
    aPoints.Add(Vector(1, 2, 3));
    aPoints.Add(Vector(4, 5, 6));
    mudbox::Store<int> aEmpty("empty");

    QByteArray buffer;
    // Passing true puts the stream in storing mode. The same class reads when it is built with
    // false, as below.
    Stream out(&buffer, true);
    EXPECT_TRUE(out.IsStoring());
    std::int32_t iState = 7;
    out.Write(&iState, 4);
    // Three references are written: a live node, a null, and a node deleted before reading.
    out.WriteNodeReference(live);
    out.WriteNodeReference(nullptr);
    out.WriteNodeReference(gone);
    out << aPoints << aEmpty;
    bool bFlag = true;
    out.Write(&bFlag, 1);
    // Byte tally: 4 for the int, then 12 for three references (4 bytes each). Points adds a 4-byte
    // count plus two 12-byte Vectors. The empty list writes only its 4-byte count, and the flag
    // adds 1, for 45 in all.
    EXPECT_EQ(buffer.size(), 4 + 12 + (4 + 24) + 4 + 1);
    // Two notes are kept here. The first describes points by its name, its 2 items and its 12-byte
    // elements.
    ASSERT_EQ(out.ListNotes().size(), 2);
    EXPECT_EQ(out.ListNotes()[0].sName, QStringLiteral("points"));
    EXPECT_EQ(out.ListNotes()[0].iSize, 2u);
    EXPECT_EQ(out.ListNotes()[0].iElementSize, 12u);
    // The node is deleted before reading, so its id no longer resolves when the stream is read.
    delete gone;

    Stream in(&buffer, false);
    std::int32_t iRead = 0;
    in.Read(&iRead, 4);
    EXPECT_EQ(iRead, 7);
    // References must be read back in the order they were written.
    EXPECT_EQ(in.ReadNodeReference(), live);
    EXPECT_EQ(in.ReadNodeReference(), nullptr);
    EXPECT_EQ(in.UnresolvedReferenceCount(), 0u);  // a null reference resolves to null
    // A deleted node reads back as null but, unlike a written null, it raises the unresolved
    // count.
    EXPECT_EQ(in.ReadNodeReference(), nullptr);  // deleted since
    EXPECT_EQ(in.UnresolvedReferenceCount(), 1u);
    mudbox::Store<Vector> aBack;
    mudbox::Store<int> aEmptyBack;
    // Reading a list replaces its contents. The 5 added here must be gone after reading the empty
    // list.
    aEmptyBack.Add(5);
    in >> aBack >> aEmptyBack;
    ASSERT_EQ(aBack.ItemCount(), 2u);
    EXPECT_EQ(aBack[1], Vector(4, 5, 6));
    EXPECT_TRUE(aEmptyBack.IsEmpty());
    bool bBack = false;
    in.Read(&bBack, 1);
    EXPECT_TRUE(bBack);
    EXPECT_FALSE(in.IsFailed());
    // Every one of the 45 bytes has been consumed.
    EXPECT_EQ(in.Remaining(), 0u);

    // Past the end: zeros and a failed stream.
    std::int32_t iPast = -1;
    // Reading past the end zero-fills the target, so -1 becomes 0, and it marks the stream failed.
    in.Read(&iPast, 4);
    EXPECT_EQ(iPast, 0);
    EXPECT_TRUE(in.IsFailed());
    delete live;
}

// Chopping 5 bytes cuts into the items, so the count promises more data than remains. The read
// fails, clears the target (the 1 added before is gone) and consumes what is left.
TEST_F(HostTest, TruncatedListFailsAndLeavesListEmpty) {
    mudbox::Store<int> a("ints");
    for (int i = 0; i < 10; ++i) a.Add(i);
    QByteArray buffer;
    Stream out(&buffer, true);
    out << a;
    buffer.chop(5);

    Stream in(&buffer, false);
    mudbox::Store<int> b;
    b.Add(1);
    in >> b;
    EXPECT_TRUE(in.IsFailed());
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(in.Remaining(), 0u);

    // A count far beyond the buffer allocates nothing.
    QByteArray huge;
    // The count claims the maximum 32-bit number of doubles, but no item bytes follow it.
    std::uint32_t iCount = 0xFFFFFFFFu;
    huge.append(reinterpret_cast<const char*>(&iCount), 4);
    Stream in2(&huge, false);
    mudbox::Store<double> c;
    in2 >> c;
    EXPECT_TRUE(in2.IsFailed());
    EXPECT_TRUE(c.IsEmpty());

    // A null target skips bytes.
    QByteArray three("abc");
    Stream in3(&three, false);
    // A null target moves the read position forward by 2 without copying, so the next byte read is
    // 'c'.
    in3.Read(nullptr, 2);
    char ch = 0;
    in3.Read(&ch, 1);
    EXPECT_EQ(ch, 'c');
    EXPECT_FALSE(in3.IsFailed());
}
