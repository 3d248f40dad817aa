// Serialization stream over a memory buffer. Values are raw bytes; node references
// are the node's 32-bit id (0 for null) and resolve through Node::ByID when read.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

#include "mudbox/array.h"

namespace mudbox {

class Node;

class Stream {
public:
    // A storing stream appends to pBuffer; a reading stream reads it from the start.
    Stream(QByteArray* pBuffer, bool bStoring);

    bool IsStoring() const { return m_bStoring; }
    void Write(const void* pData, unsigned int iSize);
    // Reads iSize bytes into pData (a null pData skips them); past the end it fills
    // zeros and marks the stream failed.
    void Read(void* pData, unsigned int iSize);
    void WriteNodeReference(const Node* pNode);
    // The node written, or null (null written, or no live node has that id).
    Node* ReadNodeReference();

    bool IsFailed() const { return m_bFailed; }
    // How many node references read so far named a node that no longer lives (each
    // read as null), so a reader can tell them from null references.
    unsigned int UnresolvedReferenceCount() const { return m_iUnresolved; }
    unsigned int Position() const { return m_iPosition; }
    unsigned int Remaining() const;

    // What list operators tell the stream besides the bytes: the list's name, its
    // size and its element size. The stand-in keeps them in a log; they add no bytes.
    struct ListNote {
        QString sName;
        unsigned int iSize;
        unsigned int iElementSize;
    };
    void NoteList(const char* sName, unsigned int iSize, unsigned int iElementSize);
    const QList<ListNote>& ListNotes() const { return m_aNotes; }

private:
    QByteArray* m_pBuffer;
    bool m_bStoring;
    bool m_bFailed;
    unsigned int m_iPosition;
    unsigned int m_iUnresolved;
    QList<ListNote> m_aNotes;
};

// List operators: a 4-byte element count, then the elements as held in memory.
template <class T>
Stream& operator<<(Stream& s, const Store<T>& a) {
    std::uint32_t iCount = static_cast<std::uint32_t>(a.ItemCount());
    s.Write(&iCount, 4);
    if (iCount) s.Write(&a[0], static_cast<unsigned int>(iCount * sizeof(T)));
    s.NoteList(a.Name(), iCount, sizeof(T));
    return s;
}

// Replaces the list's contents. A count larger than the bytes left marks the stream
// failed and leaves the list empty.
template <class T>
Stream& operator>>(Stream& s, Store<T>& a) {
    std::uint32_t iCount = 0;
    s.Read(&iCount, 4);
    a.Clear();
    if (s.IsFailed() || static_cast<unsigned long long>(iCount) * sizeof(T) > s.Remaining()) {
        if (iCount) s.Read(nullptr, s.Remaining() + 1);  // consume and mark failed
    } else if (iCount) {
        a.SetItemCount(iCount);
        s.Read(&a[0], static_cast<unsigned int>(iCount * sizeof(T)));
    }
    s.NoteList(a.Name(), static_cast<unsigned int>(a.ItemCount()), sizeof(T));
    return s;
}

}  // namespace mudbox
