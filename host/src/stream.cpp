/*
 * Reads or writes a byte buffer in sequence, with the direction fixed at construction. Misuse,
 * such as writing while loading, reading while storing or having no buffer, sets the failed flag
 * instead of throwing. Short reads fill the missing bytes with zeros. Node references travel as
 * 4-byte IDs, and references that cannot be resolved are counted.
 */
#include "mudbox/stream.h"

#include <cstring>

#include "mudbox/node.h"

namespace mudbox {

Stream::Stream(QByteArray* pBuffer, bool bStoring)
    : m_pBuffer(pBuffer), m_bStoring(bStoring), m_bFailed(pBuffer == nullptr), m_iPosition(0), m_iUnresolved(0) {}

void Stream::Write(const void* pData, unsigned int iSize) {
    if (!m_bStoring || !m_pBuffer) {
        m_bFailed = true;
        return;
    }
    if (iSize == 0) return;
    if (pData)
        m_pBuffer->append(static_cast<const char*>(pData), static_cast<int>(iSize));
    else
        m_pBuffer->append(QByteArray(static_cast<int>(iSize), '\0'));
    m_iPosition = static_cast<unsigned int>(m_pBuffer->size());
}

unsigned int Stream::Remaining() const {
    if (m_bStoring || !m_pBuffer) return 0;
    unsigned int iSize = static_cast<unsigned int>(m_pBuffer->size());
    return m_iPosition < iSize ? iSize - m_iPosition : 0;
}

void Stream::Read(void* pData, unsigned int iSize) {
    if (m_bStoring) {
        m_bFailed = true;
        if (pData && iSize) std::memset(pData, 0, iSize);
        return;
    }
    unsigned int iHave = Remaining();
    unsigned int iTake = iSize < iHave ? iSize : iHave;
    if (pData && iTake) std::memcpy(pData, m_pBuffer->constData() + m_iPosition, iTake);
    m_iPosition += iTake;
    if (iTake < iSize) {
        // For example, asking for 8 bytes with 3 left copies 3, zeroes the other 5 and marks the
        // stream failed.
        if (pData) std::memset(static_cast<char*>(pData) + iTake, 0, iSize - iTake);
        m_bFailed = true;
    }
}

void Stream::WriteNodeReference(const Node* pNode) {
    std::uint32_t iID = pNode ? pNode->ID() : 0;
    // The ID goes out as 4 raw bytes in host byte order.
    Write(&iID, 4);
}

Node* Stream::ReadNodeReference() {
    std::uint32_t iID = 0;
    Read(&iID, 4);
    if (!iID) return nullptr;
    Node* pNode = Node::ByID(iID);
    // Counts nonzero IDs that have no live node; a zero ID is a null reference and is not counted.
    if (!pNode) ++m_iUnresolved;
    return pNode;
}

void Stream::NoteList(const char* sName, unsigned int iSize, unsigned int iElementSize) {
    m_aNotes.append(ListNote{QString::fromLatin1(sName ? sName : ""), iSize, iElementSize});
}

}  // namespace mudbox
