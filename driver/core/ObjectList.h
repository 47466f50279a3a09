// CObjectList: a doubly linked list of untyped pointers in non-paged nodes. It takes no lock and no reference:
// its owner serialises access and manages what the pointers stand for. Usable at DISPATCH_LEVEL. Below it, the
// add, look-up and teardown of lists that hold a reference to each object.
#pragma once

#include "driver/host/Kernel.h"

struct CObjectListNode
{
    CObjectListNode* Next;
    CObjectListNode* Prev;
    PVOID Data;
};

// A plain record: the owner allocates it from non-paged pool with its own tag, then calls Init.
class CObjectList
{
public:
    CObjectList* Init();
    // Null when no node could be allocated; the list is then unchanged.
    CObjectListNode* AddTail(PVOID data);
    CObjectListNode* AddHead(PVOID data);
    // Before the given node; a null node or the head node makes it an AddHead.
    CObjectListNode* InsertBefore(CObjectListNode* node, PVOID data);
    // 1 with the head's data passed out; 0 for a null out pointer or an empty list.
    ULONG RemoveHead(PVOID* data);
    // The node must belong to this list.
    void RemoveAt(CObjectListNode* node);
    // 1 with the data of the node at that index; 0 (out untouched) when the index is not below the count.
    ULONG GetAt(ULONG index, PVOID* data) const;
    LONG GetCount() const { return Count; }
    ULONG IsEmpty() const { return Count == 0 ? 1 : 0; }
    CObjectListNode* GetHeadPosition() const { return Head; }
    // 0 for a null position; otherwise passes the node's data out, advances the position and returns 1.
    ULONG GetNext(CObjectListNode** position, PVOID* data) const;

    CObjectListNode* Head;
    CObjectListNode* Tail;
    LONG volatile Count;  // changed only by interlocked operations
};

// Pool tag of the nodes: "Lis" and a zero byte.
inline constexpr ULONG kObjectListNodeTag = 'siL';

// For owners whose list holds a reference to each listed object (T has AddRef and Release, and GetId for the
// look-up). The owner still serialises access.

// Lists the object (at the tail, or at the head) with a reference of the list's own; none is kept when no node
// could be allocated.
template <class T>
NTSTATUS AddReferenced(CObjectList* list, T* object, bool atHead = false)
{
    object->AddRef();
    if (!(atHead ? list->AddHead(object) : list->AddTail(object))) {
        object->Release();
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    return STATUS_SUCCESS;
}

// The last listed object whose id is id, borrowed from the list; null when there is none.
template <class T>
T* FindLastById(const CObjectList* list, ULONG id)
{
    T* found = nullptr;
    CObjectListNode* position = list->GetHeadPosition();
    PVOID data = nullptr;
    while (list->GetNext(&position, &data))
        if (static_cast<T*>(data)->GetId() == id)
            found = static_cast<T*>(data);
    return found;
}

// Drops the list's reference to each object and frees the list, which was allocated with tag; list ends null.
template <class T>
void ReleaseAllAndFree(CObjectList*& list, ULONG tag)
{
    if (!list)
        return;
    PVOID data = nullptr;
    while (list->RemoveHead(&data))
        static_cast<T*>(data)->Release();
    ExFreePoolWithTag(list, tag);
    list = nullptr;
}
