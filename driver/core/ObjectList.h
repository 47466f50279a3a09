// CObjectList: a doubly linked list of untyped pointers in non-paged nodes. It takes no lock and no reference:
// its owner serialises access and manages what the pointers stand for. Usable at DISPATCH_LEVEL.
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
