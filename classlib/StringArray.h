// CStringArray: a growable array of CString with the class library's index operations.
#pragma once

#include "classlib/String.h"

#include <vector>

class CStringArray
{
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    void SetSize(INT_PTR size) { m_items.resize(static_cast<size_t>(size)); }

    const CString& GetAt(INT_PTR index) const { return m_items.at(static_cast<size_t>(index)); }
    CString& ElementAt(INT_PTR index) { return m_items.at(static_cast<size_t>(index)); }
    void SetAt(INT_PTR index, const CString& item) { m_items.at(static_cast<size_t>(index)) = item; }
    const CString& operator[](INT_PTR index) const { return GetAt(index); }
    CString& operator[](INT_PTR index) { return ElementAt(index); }

    INT_PTR Add(const CString& item)
    {
        m_items.push_back(item);
        return GetUpperBound();
    }
    void InsertAt(INT_PTR index, const CString& item) { m_items.insert(m_items.begin() + index, item); }
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<CString> m_items;
};
