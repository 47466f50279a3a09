// CObjectList.
#include "driver/core/ObjectList.h"

namespace {

CObjectListNode* NewNode(PVOID data)
{
    auto* node = static_cast<CObjectListNode*>(
        ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CObjectListNode), kObjectListNodeTag));
    if (node) {
        node->Next = nullptr;
        node->Prev = nullptr;
        node->Data = data;
    }
    return node;
}

}  // namespace

CObjectList* CObjectList::Init()
{
    Head = nullptr;
    Tail = nullptr;
    Count = 0;
    return this;
}

CObjectListNode* CObjectList::AddTail(PVOID data)
{
    CObjectListNode* node = NewNode(data);
    if (!node)
        return nullptr;
    node->Prev = Tail;
    if (Tail)
        Tail->Next = node;
    else
        Head = node;
    Tail = node;
    InterlockedIncrement(&Count);
    return node;
}

CObjectListNode* CObjectList::AddHead(PVOID data)
{
    CObjectListNode* node = NewNode(data);
    if (!node)
        return nullptr;
    node->Next = Head;
    if (Head)
        Head->Prev = node;
    else
        Tail = node;
    Head = node;
    InterlockedIncrement(&Count);
    return node;
}

CObjectListNode* CObjectList::InsertBefore(CObjectListNode* node, PVOID data)
{
    if (!node || node == Head)
        return AddHead(data);
    CObjectListNode* inserted = NewNode(data);
    if (!inserted)
        return nullptr;
    inserted->Prev = node->Prev;
    inserted->Next = node;
    node->Prev->Next = inserted;
    node->Prev = inserted;
    InterlockedIncrement(&Count);
    return inserted;
}

ULONG CObjectList::RemoveHead(PVOID* data)
{
    if (!data || !Head)
        return 0;
    *data = Head->Data;
    RemoveAt(Head);
    return 1;
}

void CObjectList::RemoveAt(CObjectListNode* node)
{
    if (node->Prev)
        node->Prev->Next = node->Next;
    else
        Head = node->Next;
    if (node->Next)
        node->Next->Prev = node->Prev;
    else
        Tail = node->Prev;
    ExFreePoolWithTag(node, kObjectListNodeTag);
    InterlockedDecrement(&Count);
}

ULONG CObjectList::GetAt(ULONG index, PVOID* data) const
{
    if (!data || Count <= 0 || index >= static_cast<ULONG>(Count))
        return 0;
    CObjectListNode* node = Head;
    for (ULONG i = 0; i < index && node; ++i)
        node = node->Next;
    if (!node)
        return 0;
    *data = node->Data;
    return 1;
}

ULONG CObjectList::GetNext(CObjectListNode** position, PVOID* data) const
{
    if (!position || !*position)
        return 0;
    if (data)
        *data = (*position)->Data;
    *position = (*position)->Next;
    return 1;
}
