// CUnknown: reference counting, the non-delegating query and aggregation.
#include "driver/host/Unknown.h"
#include "driver/host/testing/HostTest.h"

namespace {

const ULONG kTag = 'knUT';
const GUID IID_IInnerFace = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID IID_IOuterFace = {0x44444444, 0x5555, 0x6666, {1, 2, 3, 4, 5, 6, 7, 8}};

class IInnerFace : public IUnknown
{
public:
    virtual int Value() = 0;
};

class IOuterFace : public IUnknown
{
public:
    virtual int Sum() = 0;
};

class CInner : public IInnerFace, public CUnknown
{
public:
    explicit CInner(PUNKNOWN outer) : CUnknown(outer) {}
    DECLARE_STD_UNKNOWN()
    int Value() override { return 7; }
};

NTSTATUS CInner::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IInnerFace))
        return AnswerQuery(static_cast<IInnerFace*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// Aggregates a CInner and answers its interface through it.
class COuter : public IOuterFace, public CUnknown
{
public:
    COuter() : CUnknown(nullptr) {}
    ~COuter() override { m_inner.Reset(); }
    DECLARE_STD_UNKNOWN()
    NTSTATUS Init()
    {
        auto* inner = new (NonPagedPoolNx, kTag) CInner(static_cast<IOuterFace*>(this));
        if (!inner)
            return STATUS_INSUFFICIENT_RESOURCES;
        inner->NonDelegatingAddRef();
        m_inner.Attach(inner->NonDelegatingUnknown());
        return STATUS_SUCCESS;
    }
    int Sum() override { return 35; }

private:
    CRef<IUnknown> m_inner;  // the inner object's non-delegating face
};

NTSTATUS COuter::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IOuterFace))
        return AnswerQuery(static_cast<IOuterFace*>(this), object);
    if (IsEqualGUID(iid, IID_IInnerFace))
        return m_inner->QueryInterface(iid, object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

class UnknownTest : public host::HostTest
{};

TEST_F(UnknownTest, LastReleaseDeletesAndUnknownIdsGiveNull)
{
    auto* inner = new (NonPagedPoolNx, kTag) CInner(nullptr);
    ASSERT_NE(inner, nullptr);
    inner->AddRef();
    EXPECT_EQ(host::PoolOutstanding(kTag).blocks, 1u);
    IInnerFace* face = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IInnerFace, reinterpret_cast<PVOID*>(&face)), STATUS_SUCCESS);
    EXPECT_EQ(face->Value(), 7);
    PVOID other = &face;
    EXPECT_EQ(inner->QueryInterface(IID_IOuterFace, &other), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(face->Release(), 1u);
    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(host::PoolOutstanding(kTag).blocks, 0u);
}

TEST_F(UnknownTest, AggregatedObjectForwardsToItsOuterAndDiesWithIt)
{
    auto* outer = new (NonPagedPoolNx, kTag) COuter();
    ASSERT_NE(outer, nullptr);
    outer->AddRef();
    ASSERT_EQ(outer->Init(), STATUS_SUCCESS);
    EXPECT_EQ(host::PoolOutstanding(kTag).blocks, 2u);

    // The inner face's own query reaches the outer object's interfaces, and its references count on the outer.
    IInnerFace* inner = nullptr;
    ASSERT_EQ(outer->QueryInterface(IID_IInnerFace, reinterpret_cast<PVOID*>(&inner)), STATUS_SUCCESS);
    IOuterFace* back = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IOuterFace, reinterpret_cast<PVOID*>(&back)), STATUS_SUCCESS);
    EXPECT_EQ(back, static_cast<IOuterFace*>(outer));
    EXPECT_EQ(back->Sum() + inner->Value(), 42);
    EXPECT_EQ(inner->Release(), 2u);
    EXPECT_EQ(back->Release(), 1u);
    EXPECT_EQ(outer->Release(), 0u);
    EXPECT_EQ(host::PoolOutstanding(kTag).blocks, 0u);
}

TEST_F(UnknownTest, FailedAllocationConstructsNothing)
{
    host::PoolFailAfter(0);
    EXPECT_EQ(new (NonPagedPoolNx, kTag) CInner(nullptr), nullptr);
    host::PoolFailAfter(SIZE_MAX);
}

}  // namespace
