// CObject and run-time class information: class names, base-class walks and creation by name; TRACE to the debugger.
#pragma once

#include "classlib/String.h"

class CObject;

struct CRuntimeClass
{
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();  // null for classes that cannot be created by name
    const CRuntimeClass* (*m_pfnGetBaseClass)();

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // A class registered with IMPLEMENT_DYNCREATE in this module, or null.
    static const CRuntimeClass* FromName(LPCSTR className);
    static const CRuntimeClass* FromName(LPCWSTR className);
    static CObject* CreateObject(LPCWSTR className);
};

// Adds a creatable class to the module's list at static initialisation.
struct AFX_CLASSINIT
{
    explicit AFX_CLASSINIT(const CRuntimeClass* newClass);
};

class CObject
{
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* _GetBaseClass() { return nullptr; }

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name) \
public: \
    static const CRuntimeClass class##class_name; \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name) \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_name, create) \
    const CRuntimeClass class_name::class##class_name = { \
        #class_name, static_cast<int>(sizeof(class_name)), create, \
        []() -> const CRuntimeClass* { return RUNTIME_CLASS(base_name); }}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const \
    { \
        return RUNTIME_CLASS(class_name); \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_name) IMPLEMENT_RUNTIMECLASS_(class_name, base_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name) \
    CObject* class_name::CreateObject() \
    { \
        return new class_name; \
    } \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_name, class_name::CreateObject) \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));

// Formats like CString::Format (wide %s, CString arguments as their text) and writes the line to the debugger.
void AfxTraceText(LPCWSTR format, ...);
template <class... Args>
void AfxTrace(LPCWSTR format, const Args&... args)
{
    AfxTraceText(format, CString::PassVarArg(args)...);
}
#define TRACE AfxTrace

#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
