// IUnknown and the port-class CUnknown base: a reference count, an optional outer unknown (aggregation) and
// the non-delegating query, as plain C++ classes. Objects come from pool through the class's operator new.
#pragma once

#include "driver/host/HostTypes.h"
#include "driver/host/Pool.h"

inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Every interface derives from IUnknown; QueryInterface adds a reference on success and clears the out
// pointer on failure.
class IUnknown
{
public:
    virtual NTSTATUS QueryInterface(REFIID iid, PVOID* object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* PUNKNOWN;

class INonDelegatingUnknown
{
public:
    virtual NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

class CUnknown : public INonDelegatingUnknown
{
public:
    // A null outer unknown makes the object its own outer unknown. The count starts at 0: the factory adds
    // the first reference.
    explicit CUnknown(PUNKNOWN outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // Where every face's QueryInterface, AddRef and Release go.
    PUNKNOWN GetOuterUnknown() const { return m_outer; }
    // The object's non-delegating face as an IUnknown: what a factory hands to an aggregating outer object
    // (and, without one, the object's identity).
    PUNKNOWN NonDelegatingUnknown() { return &m_inner; }

    // Answers IID_IUnknown with the non-delegating face; derived classes answer their interfaces and call
    // this for the rest. Unknown ids give STATUS_INVALID_PARAMETER and a null pointer.
    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override;
    ULONG NonDelegatingAddRef() override;
    // The last release deletes the object through its virtual destructor.
    ULONG NonDelegatingRelease() override;

    // Zero-filled pool memory, as the kernel's operator new gives it.
    static void* operator new(size_t size, POOL_TYPE type, ULONG tag) noexcept;
    static void operator delete(void* memory);
    static void operator delete(void* memory, POOL_TYPE type, ULONG tag);

private:
    class Inner : public IUnknown
    {
    public:
        explicit Inner(CUnknown* owner) : m_owner(owner) {}
        NTSTATUS QueryInterface(REFIID iid, PVOID* object) override
        {
            return m_owner->NonDelegatingQueryInterface(iid, object);
        }
        ULONG AddRef() override { return m_owner->NonDelegatingAddRef(); }
        ULONG Release() override { return m_owner->NonDelegatingRelease(); }

    private:
        CUnknown* m_owner;
    };

    Inner m_inner;
    PUNKNOWN m_outer;
    LONG m_refCount = 0;
};

// The three IUnknown operations of every face, forwarded to the outer unknown, and the class's own
// non-delegating query.
#define DECLARE_STD_UNKNOWN() \
    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override; \
    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override \
    { \
        return GetOuterUnknown()->QueryInterface(iid, object); \
    } \
    ULONG AddRef() override \
    { \
        return GetOuterUnknown()->AddRef(); \
    } \
    ULONG Release() override \
    { \
        return GetOuterUnknown()->Release(); \
    }

// Stores a face for a query answer and adds the reference through it.
template <class Face>
inline NTSTATUS AnswerQuery(Face* face, PVOID* object)
{
    *object = face;
    face->AddRef();
    return STATUS_SUCCESS;
}

// A strong reference: released when it goes out of scope or is reset.
template <class T>
class CRef
{
public:
    CRef() = default;
    ~CRef() { Reset(); }
    CRef(const CRef&) = delete;
    CRef& operator=(const CRef&) = delete;
    // Takes over a reference the caller holds (from a query or a factory).
    void Attach(T* object)
    {
        Reset();
        m_object = object;
    }
    T* Detach()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }
    // Empty before the release, so that code the last release runs sees no reference here.
    void Reset()
    {
        T* object = m_object;
        m_object = nullptr;
        if (object)
            object->Release();
    }
    // For out parameters of queries: the old reference is released first.
    T** Out()
    {
        Reset();
        return &m_object;
    }
    PVOID* OutVoid() { return reinterpret_cast<PVOID*>(Out()); }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Queries object for a face into face (whose old reference goes first); a null object is unsuccessful.
template <class Face>
inline NTSTATUS QueryFace(IUnknown* object, REFIID iid, CRef<Face>& face)
{
    if (!object) {
        face.Reset();
        return STATUS_UNSUCCESSFUL;
    }
    return object->QueryInterface(iid, face.OutVoid());
}
