// The class library's collections: CArray and CList templates with POSITION walks, CPtrList and CStringList.
// Counts and indexes are INT_PTR; an index outside the collection is the caller's error, as in the class library.
#pragma once

#include "classlib/String.h"

#include <vector>

struct __POSITION
{};
typedef __POSITION* POSITION;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray
{
public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // growBy is how many elements the array grows by when it must (-1 keeps the current setting).
    void SetSize(INT_PTR size, INT_PTR growBy = -1)
    {
        if (growBy >= 0)
            m_growBy = growBy;
        if (size > static_cast<INT_PTR>(m_items.capacity()) && m_growBy > 0)
            m_items.reserve(static_cast<size_t>(size + m_growBy));
        m_items.resize(static_cast<size_t>(size));
    }
    void RemoveAll() { m_items.clear(); }
    void FreeExtra() { m_items.shrink_to_fit(); }

    const TYPE& GetAt(INT_PTR index) const { return m_items.at(static_cast<size_t>(index)); }
    TYPE& ElementAt(INT_PTR index) { return m_items.at(static_cast<size_t>(index)); }
    void SetAt(INT_PTR index, ARG_TYPE item) { ElementAt(index) = item; }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
    const TYPE* GetData() const { return m_items.data(); }
    TYPE* GetData() { return m_items.data(); }

    INT_PTR Add(ARG_TYPE item)
    {
        m_items.push_back(item);
        return GetUpperBound();
    }
    // Grows the array when index is past its end.
    void SetAtGrow(INT_PTR index, ARG_TYPE item)
    {
        if (index >= GetSize())
            SetSize(index + 1);
        ElementAt(index) = item;
    }
    INT_PTR Append(const CArray& other)
    {
        INT_PTR first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return first;
    }
    void Copy(const CArray& other) { m_items = other.m_items; }
    // Inserting past the end grows the array first.
    void InsertAt(INT_PTR index, ARG_TYPE item, INT_PTR count = 1)
    {
        if (index > GetSize())
            SetSize(index);
        m_items.insert(m_items.begin() + index, static_cast<size_t>(count), item);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }

private:
    std::vector<TYPE> m_items;
    INT_PTR m_growBy = 0;
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList
{
public:
    CList() = default;
    ~CList() { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return m_head->data; }
    const TYPE& GetHead() const { return m_head->data; }
    TYPE& GetTail() { return m_tail->data; }
    const TYPE& GetTail() const { return m_tail->data; }
    TYPE RemoveHead()
    {
        TYPE item = m_head->data;
        Unlink(m_head);
        return item;
    }
    TYPE RemoveTail()
    {
        TYPE item = m_tail->data;
        Unlink(m_tail);
        return item;
    }
    POSITION AddHead(ARG_TYPE item) { return Link(new Node{item, nullptr, m_head}); }
    POSITION AddTail(ARG_TYPE item) { return Link(new Node{item, m_tail, nullptr}); }
    void RemoveAll()
    {
        while (m_head)
            Unlink(m_head);
    }

    POSITION GetHeadPosition() const { return ToPosition(m_head); }
    POSITION GetTailPosition() const { return ToPosition(m_tail); }
    // Answers the item at pos and moves pos to the next one (null after the last).
    TYPE& GetNext(POSITION& pos)
    {
        Node* node = ToNode(pos);
        pos = ToPosition(node->next);
        return node->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* node = ToNode(pos);
        pos = ToPosition(node->next);
        return node->data;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        Node* node = ToNode(pos);
        pos = ToPosition(node->prev);
        return node->data;
    }
    const TYPE& GetPrev(POSITION& pos) const
    {
        Node* node = ToNode(pos);
        pos = ToPosition(node->prev);
        return node->data;
    }
    TYPE& GetAt(POSITION pos) { return ToNode(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return ToNode(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE item) { ToNode(pos)->data = item; }
    void RemoveAt(POSITION pos) { Unlink(ToNode(pos)); }
    POSITION InsertBefore(POSITION pos, ARG_TYPE item)
    {
        Node* at = ToNode(pos);
        return at ? Link(new Node{item, at->prev, at}) : AddHead(item);
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE item)
    {
        Node* at = ToNode(pos);
        return at ? Link(new Node{item, at, at->next}) : AddTail(item);
    }
    // The first position after startAfter (from the head when null) holding an equal item, or null.
    POSITION Find(ARG_TYPE item, POSITION startAfter = nullptr) const
    {
        for (Node* node = startAfter ? ToNode(startAfter)->next : m_head; node; node = node->next) {
            if (node->data == item)
                return ToPosition(node);
        }
        return nullptr;
    }
    // The position of the index-th item, or null when there is none.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* node = m_head;
        while (index-- > 0)
            node = node->next;
        return ToPosition(node);
    }

private:
    struct Node
    {
        TYPE data;
        Node* prev;
        Node* next;
    };
    static Node* ToNode(POSITION pos) { return reinterpret_cast<Node*>(pos); }
    static POSITION ToPosition(Node* node) { return reinterpret_cast<POSITION>(node); }

    // The node comes with its neighbours set; they are made to point at it.
    POSITION Link(Node* node)
    {
        if (node->prev)
            node->prev->next = node;
        else
            m_head = node;
        if (node->next)
            node->next->prev = node;
        else
            m_tail = node;
        ++m_count;
        return ToPosition(node);
    }
    void Unlink(Node* node)
    {
        if (node->prev)
            node->prev->next = node->next;
        else
            m_head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            m_tail = node->prev;
        --m_count;
        delete node;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

class CPtrList : public CList<void*, void*>
{};

class CStringList : public CList<CString, const CString&>
{};
