// Growable arrays under the host's memory accounting. Every block an Array holds is
// registered with the MemoryAccount; when the account refuses a block the array throws
// a pointer to Error::s_cBadAlloc and keeps its old block, so nothing leaks.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace mudbox {

// The host's error object. Allocation failures are thrown as `&Error::s_cBadAlloc`
// (catch `mudbox::Error*`).
class Error {
public:
    explicit Error(const char* sMessage) : m_sMessage(sMessage) {}
    const char* Message() const { return m_sMessage; }
    static Error s_cBadAlloc;

private:
    const char* m_sMessage;
};

// Process-wide accounting of the bytes that host arrays hold.
class MemoryAccount {
public:
    // Registers a block; false when the account refuses it (nothing is registered then).
    static bool Register(std::size_t iBytes, const char* sName);
    static void Unregister(std::size_t iBytes);
    // Bytes registered now.
    static std::size_t InUse();
    // Refuse any block that would take InUse() above iBytes; 0 lifts the limit.
    static void SetLimit(std::size_t iBytes);
    static std::size_t Limit();
};

// A block of exactly Capacity() elements of a trivially copyable T.
template <class T>
class Array {
    static_assert(std::is_trivially_copyable<T>::value, "host arrays hold plain records");

public:
    explicit Array(const char* sName = "unknown") : m_pData(nullptr), m_iSize(0), m_sName(sName) {}
    ~Array() { Release(); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // Sets the capacity to exactly iNewSize elements, keeping the first min(old, new).
    // Throws &Error::s_cBadAlloc when the host refuses the block; the old block stays.
    void Alloc(std::size_t iNewSize) {
        if (iNewSize == m_iSize) return;
        if (iNewSize == 0) { Release(); return; }
        std::size_t iBytes = iNewSize * sizeof(T);
        if (iBytes / sizeof(T) != iNewSize || !MemoryAccount::Register(iBytes, m_sName))
            throw &Error::s_cBadAlloc;
        T* pNew = static_cast<T*>(std::malloc(iBytes));
        if (!pNew) {
            MemoryAccount::Unregister(iBytes);
            throw &Error::s_cBadAlloc;
        }
        if (m_pData) {
            std::size_t iKeep = m_iSize < iNewSize ? m_iSize : iNewSize;
            if (iKeep) std::memcpy(static_cast<void*>(pNew), m_pData, iKeep * sizeof(T));
            std::free(m_pData);
            MemoryAccount::Unregister(m_iSize * sizeof(T));
        }
        m_pData = pNew;
        m_iSize = iNewSize;
    }
    void Release() {
        if (m_pData) {
            std::free(m_pData);
            MemoryAccount::Unregister(m_iSize * sizeof(T));
        }
        m_pData = nullptr;
        m_iSize = 0;
    }
    void Swap(Array& o) {
        std::swap(m_pData, o.m_pData);
        std::swap(m_iSize, o.m_iSize);
        std::swap(m_sName, o.m_sName);
    }

    std::size_t Capacity() const { return m_iSize; }
    const char* Name() const { return m_sName; }
    T* Data() { return m_pData; }
    const T* Data() const { return m_pData; }

private:
    T* m_pData;
    std::size_t m_iSize;
    const char* m_sName;
};

// A list: an Array plus an item count. Appending grows the capacity c to 2c + 1
// until it exceeds the count.
template <class T>
class Store {
public:
    explicit Store(const char* sName = "unknown") : m_aData(sName), m_iCount(0) {}
    Store(const Store& o) : m_aData(o.m_aData.Name()), m_iCount(0) { *this = o; }
    Store(Store&& o) noexcept : m_aData(o.m_aData.Name()), m_iCount(0) { Swap(o); }
    Store& operator=(const Store& o) {
        if (this == &o) return *this;
        Store tmp(o.m_aData.Name());
        tmp.m_aData.Alloc(o.m_iCount);
        if (o.m_iCount) std::memcpy(static_cast<void*>(tmp.m_aData.Data()), o.m_aData.Data(), o.m_iCount * sizeof(T));
        tmp.m_iCount = o.m_iCount;
        Swap(tmp);
        return *this;
    }
    Store& operator=(Store&& o) noexcept {
        if (this != &o) {
            Clear();
            Swap(o);
        }
        return *this;
    }
    ~Store() { Clear(); }

    void Swap(Store& o) {
        m_aData.Swap(o.m_aData);
        std::swap(m_iCount, o.m_iCount);
    }

    std::size_t ItemCount() const { return m_iCount; }
    bool IsEmpty() const { return m_iCount == 0; }
    std::size_t Capacity() const { return m_aData.Capacity(); }
    const char* Name() const { return m_aData.Name(); }

    // Appends one item; returns its index.
    std::size_t Add(const T& t) {
        if (m_iCount >= m_aData.Capacity()) {
            std::size_t c = m_aData.Capacity();
            while (c <= m_iCount) c = 2 * c + 1;
            if (m_aData.Data() <= &t && &t < m_aData.Data() + m_iCount) {
                T copy = t;  // t lives in the block that is about to move
                m_aData.Alloc(c);
                m_aData.Data()[m_iCount] = copy;
                return m_iCount++;
            }
            m_aData.Alloc(c);
        }
        m_aData.Data()[m_iCount] = t;
        return m_iCount++;
    }
    // Sets the capacity to at least n without changing the count.
    void Reserve(std::size_t n) {
        if (n > m_aData.Capacity()) m_aData.Alloc(n);
    }
    // Sets the count; new items are zero-filled.
    void SetItemCount(std::size_t n) {
        if (n > m_aData.Capacity()) m_aData.Alloc(n);
        if (n > m_iCount) std::memset(static_cast<void*>(m_aData.Data() + m_iCount), 0, (n - m_iCount) * sizeof(T));
        m_iCount = n;
    }
    // Frees the block; count and capacity become 0.
    void Clear() {
        m_aData.Release();
        m_iCount = 0;
    }

    T& operator[](std::size_t i) { return m_aData.Data()[i]; }
    const T& operator[](std::size_t i) const { return m_aData.Data()[i]; }
    T& Last() { return m_aData.Data()[m_iCount - 1]; }
    const T& Last() const { return m_aData.Data()[m_iCount - 1]; }
    T* begin() { return m_aData.Data(); }
    T* end() { return m_aData.Data() + m_iCount; }
    const T* begin() const { return m_aData.Data(); }
    const T* end() const { return m_aData.Data() + m_iCount; }

private:
    Array<T> m_aData;
    std::size_t m_iCount;
};

}  // namespace mudbox
