// CObjectList, CKernelMutex and CAudioObject.
#include "driver/core/AudioObject.h"
#include "driver/core/KernelMutex.h"
#include "driver/core/ObjectList.h"
#include "driver/host/testing/HostTest.h"

#include <functional>
#include <vector>

namespace {

const ULONG kTag = 'tsTC';
const ULONG kObjectTag = 'jbOT';

class ObjectFrameworkTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_list = static_cast<CObjectList*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CObjectList), kTag))->Init();
    }
    void TearDown() override
    {
        PVOID data;
        while (m_list->RemoveHead(&data)) {}
        ExFreePoolWithTag(m_list, kTag);
        HostTest::TearDown();
    }

    // The list's contents from head to tail, checked against the tail links and the count.
    std::vector<int> Contents() const
    {
        std::vector<int> forward, backward;
        for (CObjectListNode* n = m_list->Head; n; n = n->Next)
            forward.push_back(static_cast<int>(reinterpret_cast<intptr_t>(n->Data)));
        for (CObjectListNode* n = m_list->Tail; n; n = n->Prev)
            backward.insert(backward.begin(), static_cast<int>(reinterpret_cast<intptr_t>(n->Data)));
        EXPECT_EQ(forward, backward);
        EXPECT_EQ(static_cast<size_t>(m_list->GetCount()), forward.size());
        return forward;
    }

    CObjectList* m_list = nullptr;
};

PVOID Item(int n)
{
    return reinterpret_cast<PVOID>(static_cast<intptr_t>(n));
}

TEST_F(ObjectFrameworkTest, ListEdges)
{
    struct Case
    {
        const char* name;
        std::function<void(CObjectList*)> act;
        std::vector<int> expected;
    } cases[] = {
        {"add tail then head",
         [](CObjectList* l) {
             l->AddTail(Item(2));
             l->AddHead(Item(1));
             l->AddTail(Item(3));
         },
         {1, 2, 3}},
        {"insert before the head makes a new head",
         [](CObjectList* l) {
             l->AddTail(Item(2));
             l->InsertBefore(l->Head, Item(1));
         },
         {1, 2}},
        {"insert before null is add head",
         [](CObjectList* l) {
             l->AddTail(Item(2));
             l->InsertBefore(nullptr, Item(1));
         },
         {1, 2}},
        {"insert in the middle",
         [](CObjectList* l) {
             l->AddTail(Item(1));
             l->AddTail(Item(3));
             l->InsertBefore(l->Tail, Item(2));
         },
         {1, 2, 3}},
        {"remove the only node",
         [](CObjectList* l) {
             l->AddTail(Item(1));
             PVOID d;
             EXPECT_EQ(l->RemoveHead(&d), 1u);
             EXPECT_EQ(d, Item(1));
         },
         {}},
        {"remove head of an empty list",
         [](CObjectList* l) {
             PVOID d = Item(9);
             EXPECT_EQ(l->RemoveHead(&d), 0u);
             EXPECT_EQ(d, Item(9));
         },
         {}},
        {"remove head into null",
         [](CObjectList* l) {
             l->AddTail(Item(1));
             EXPECT_EQ(l->RemoveHead(nullptr), 0u);
         },
         {1}},
        {"remove the tail node",
         [](CObjectList* l) {
             l->AddTail(Item(1));
             l->AddTail(Item(2));
             l->RemoveAt(l->Tail);
         },
         {1}},
        {"remove a middle node",
         [](CObjectList* l) {
             l->AddTail(Item(1));
             l->AddTail(Item(2));
             l->AddTail(Item(3));
             l->RemoveAt(l->Head->Next);
         },
         {1, 3}},
        {"get at the count leaves out alone",
         [](CObjectList* l) {
             l->AddTail(Item(1));
             l->AddTail(Item(2));
             PVOID d = Item(9);
             EXPECT_EQ(l->GetAt(2, &d), 0u);
             EXPECT_EQ(d, Item(9));
             EXPECT_EQ(l->GetAt(1, &d), 1u);
             EXPECT_EQ(d, Item(2));
         },
         {1, 2}},
        {"walk with positions",
         [](CObjectList* l) {
             l->AddTail(Item(1));
             l->AddTail(Item(2));
             CObjectListNode* p = l->GetHeadPosition();
             PVOID d;
             int sum = 0;
             while (l->GetNext(&p, &d))
                 sum += static_cast<int>(reinterpret_cast<intptr_t>(d));
             EXPECT_EQ(sum, 3);
             EXPECT_EQ(l->GetNext(&p, &d), 0u);
         },
         {1, 2}},
        {"failed allocation changes nothing",
         [](CObjectList* l) {
             l->AddTail(Item(1));
             host::PoolFailAfter(0);
             EXPECT_EQ(l->AddTail(Item(2)), nullptr);
             EXPECT_EQ(l->AddHead(Item(2)), nullptr);
             EXPECT_EQ(l->InsertBefore(l->Head, Item(2)), nullptr);
             host::PoolFailAfter(SIZE_MAX);
         },
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list->Init();
        c.act(m_list);
        EXPECT_EQ(Contents(), c.expected);
        EXPECT_EQ(m_list->IsEmpty(), c.expected.empty() ? 1u : 0u);
        PVOID data;
        while (m_list->RemoveHead(&data)) {}
    }
    EXPECT_EQ(host::PoolOutstanding(kObjectListNodeTag).blocks, 0u);
}

void TryFromOtherThread(CKernelMutex* mutex, BOOLEAN* result)
{
    host::StartHostThread([mutex, result] {
        BOOLEAN got = mutex->TryLock();
        if (got)
            mutex->UnlockAfterTry();
        host::Notify([&] { *result = got; });
    });
    host::WaitForIdle();
}

TEST_F(ObjectFrameworkTest, KernelMutexExcludesOtherThreadsAndRefusesDispatchLevel)
{
    CKernelMutex mutex;
    BOOLEAN other = 2;
    EXPECT_TRUE(mutex.Lock());
    TryFromOtherThread(&mutex, &other);
    EXPECT_EQ(other, FALSE);
    EXPECT_TRUE(mutex.Unlock());
    TryFromOtherThread(&mutex, &other);
    EXPECT_EQ(other, TRUE);
    EXPECT_FALSE(mutex.ReservedLock());
    EXPECT_FALSE(mutex.ReservedUnlock());

    KIRQL old;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    mutex.TryLock();
    mutex.UnlockAfterTry();
    KeLowerIrql(old);
    auto violations = host::TakeViolations();
    ASSERT_FALSE(violations.empty());
    EXPECT_NE(violations[0].find("mutex"), std::string::npos);
}

class CCountedObject : public CAudioObject
{
public:
    CCountedObject(ULONG id, ULONG kind) : CAudioObject(nullptr, id, kind) {}
};

TEST_F(ObjectFrameworkTest, AudioObjectSourcesQueriesAndLastRelease)
{
    auto* object = new (NonPagedPoolNx, kObjectTag) CCountedObject(5, 2);
    ASSERT_NE(object, nullptr);
    object->AddRef();
    EXPECT_EQ(object->GetId(), 5u);
    EXPECT_EQ(object->GetKind(), 2u);

    const ULONG ids[] = {7, 9};
    EXPECT_EQ(object->SetSourceIds(2, nullptr), STATUS_INVALID_PARAMETER);
    ASSERT_EQ(object->SetSourceIds(2, ids), STATUS_SUCCESS);
    EXPECT_EQ(host::PoolOutstanding('opoT').blocks, 1u);
    ULONG out[10] = {};
    ULONG count = 10;
    ASSERT_EQ(object->GetSourceIds(&count, out), STATUS_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out[0], 7u);
    EXPECT_EQ(out[1], 9u);
    EXPECT_EQ(out[2], 0u);
    count = 1;
    out[0] = 0;
    ASSERT_EQ(object->GetSourceIds(&count, out), STATUS_SUCCESS);
    EXPECT_EQ(out[0], 7u);
    EXPECT_EQ(object->GetSourceIds(nullptr, out), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(object->GetSourceIds(&count, nullptr), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(object->SetSourceIds(0, nullptr), STATUS_SUCCESS);
    EXPECT_EQ(object->GetSourceCount(), 0u);
    ASSERT_EQ(object->SetSourceIds(2, ids), STATUS_SUCCESS);

    const GUID unknownId = {0xDEADBEEF, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    PVOID face = object;
    EXPECT_EQ(object->QueryInterface(unknownId, &face), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(face, nullptr);
    ASSERT_EQ(object->QueryInterface(IID_IAudioObject, &face), STATUS_SUCCESS);
    EXPECT_EQ(static_cast<IAudioObject*>(face)->Release(), 1u);

    // The last release frees the object and its source copy.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(host::PoolOutstanding(kObjectTag).blocks, 0u);
    EXPECT_EQ(host::PoolOutstanding('opoT').blocks, 0u);
}

}  // namespace
