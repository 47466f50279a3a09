// Run-time class information and the debugger trace.
#include "classlib/Object.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// The classes of this module that can be created by name, filled at static initialisation.
std::vector<const CRuntimeClass*>& CreatableClasses()
{
    static std::vector<const CRuntimeClass*> classes;
    return classes;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr,
                                             &CObject::_GetBaseClass};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
        if (c == base)
            return TRUE;
    }
    return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (!className)
        return nullptr;
    for (const CRuntimeClass* c : CreatableClasses()) {
        if (strcmp(c->m_lpszClassName, className) == 0)
            return c;
    }
    return nullptr;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCWSTR className)
{
    if (!className)
        return nullptr;
    char narrow[128];
    if (!WideCharToMultiByte(CP_ACP, 0, className, -1, narrow, sizeof(narrow), nullptr, nullptr))
        return nullptr;
    return FromName(narrow);
}

CObject* CRuntimeClass::CreateObject(LPCWSTR className)
{
    const CRuntimeClass* c = FromName(className);
    return c ? c->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* newClass)
{
    CreatableClasses().push_back(newClass);
}

void AfxTraceText(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    CString line;
    line.FormatV(format, args);
    va_end(args);
    OutputDebugStringW(line);
}
