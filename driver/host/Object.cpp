// Referenced objects and the handle table.
#include "driver/host/Object.h"

#include "driver/host/Io.h"
#include "driver/host/Irql.h"

#include <map>
#include <mutex>
#include <vector>

struct _OBJECT_TYPE
{
    const char* name;
};

namespace {

_OBJECT_TYPE g_threadType{"Thread"};
_OBJECT_TYPE g_eventType{"Event"};
_OBJECT_TYPE g_fileType{"File"};
_OBJECT_TYPE g_callbackType{"Callback"};
_OBJECT_TYPE g_keyType{"Key"};
_OBJECT_TYPE g_processType{"Process"};
POBJECT_TYPE g_threadTypePointer = &g_threadType;
POBJECT_TYPE g_eventTypePointer = &g_eventType;
POBJECT_TYPE g_fileTypePointer = &g_fileType;
POBJECT_TYPE g_callbackTypePointer = &g_callbackType;
POBJECT_TYPE g_keyTypePointer = &g_keyType;
POBJECT_TYPE g_processTypePointer = &g_processType;

struct ObjectEntry
{
    POBJECT_TYPE type;
    void (*destroy)(PVOID);
    LONG references;
};

// A handle belongs to one process's table; the system process's are kernel handles, which user mode never sees.
struct HandleEntry
{
    PVOID object;
    PEPROCESS process;
    ACCESS_MASK granted;
};

struct ObjectTable
{
    std::mutex lock;
    std::map<PCVOID, ObjectEntry> objects;
    std::map<HANDLE, HandleEntry> handles;
    ULONG_PTR nextHandle = 4;
};

bool Visible(const HandleEntry& entry, KPROCESSOR_MODE mode)
{
    PEPROCESS current = PsGetCurrentProcess();
    if (entry.process == host::SystemProcess())
        return mode == KernelMode;
    return entry.process == current;
}

ObjectTable& Table()
{
    static ObjectTable* table = new ObjectTable;  // outlives every host thread
    return *table;
}

}  // namespace

POBJECT_TYPE* PsThreadType = &g_threadTypePointer;
POBJECT_TYPE* ExEventObjectType = &g_eventTypePointer;
POBJECT_TYPE* IoFileObjectType = &g_fileTypePointer;
POBJECT_TYPE* ExCallbackObjectType = &g_callbackTypePointer;
POBJECT_TYPE* CmKeyObjectType = &g_keyTypePointer;
POBJECT_TYPE* PsProcessType = &g_processTypePointer;

NTSTATUS ObReferenceObjectByHandle(HANDLE handle, ACCESS_MASK access, POBJECT_TYPE type, KPROCESSOR_MODE mode,
                                   PVOID* object, POBJECT_HANDLE_INFORMATION info)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    *object = nullptr;
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto handleEntry = table.handles.find(handle);
    if (handleEntry == table.handles.end() || !Visible(handleEntry->second, mode))
        return STATUS_INVALID_HANDLE;
    ObjectEntry& entry = table.objects.at(handleEntry->second.object);
    if (type && entry.type != type)
        return STATUS_OBJECT_TYPE_MISMATCH;
    const ACCESS_MASK granted = handleEntry->second.granted;
    if (mode == UserMode && (granted & access) != access)
        return STATUS_ACCESS_DENIED;
    ++entry.references;
    *object = handleEntry->second.object;
    if (info) {
        info->HandleAttributes = 0;
        info->GrantedAccess = granted;
    }
    return STATUS_SUCCESS;
}

void ObReferenceObject(PVOID object)
{
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.objects.find(object);
    if (it == table.objects.end()) {
        host::ReportViolation("ObReferenceObject of an object that does not exist");
        return;
    }
    ++it->second.references;
}

void ObDereferenceObject(PVOID object)
{
    void (*destroy)(PVOID) = nullptr;
    {
        ObjectTable& table = Table();
        std::lock_guard<std::mutex> hold(table.lock);
        auto it = table.objects.find(object);
        if (it == table.objects.end()) {
            host::ReportViolation("ObDereferenceObject of an object that does not exist");
            return;
        }
        if (--it->second.references > 0)
            return;
        destroy = it->second.destroy;
        table.objects.erase(it);
    }
    if (destroy)
        destroy(object);
}

NTSTATUS ZwClose(HANDLE handle)
{
    PVOID object;
    {
        ObjectTable& table = Table();
        std::lock_guard<std::mutex> hold(table.lock);
        auto it = table.handles.find(handle);
        if (it == table.handles.end() || !Visible(it->second, KernelMode))
            return STATUS_INVALID_HANDLE;
        object = it->second.object;
        table.handles.erase(it);
    }
    ObDereferenceObject(object);
    return STATUS_SUCCESS;
}

namespace host {

void RegisterObject(PVOID object, POBJECT_TYPE type, void (*destroy)(PVOID object))
{
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    table.objects[object] = ObjectEntry{type, destroy, 1};
}

bool ObjectExists(PCVOID object)
{
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.objects.count(object) != 0;
}

POBJECT_TYPE ObjectTypeOf(PCVOID object)
{
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.objects.find(object);
    return it == table.objects.end() ? nullptr : it->second.type;
}

HANDLE CreateHandle(PVOID object)
{
    return CreateProcessHandle(PsGetCurrentProcess(), object, 0x1FFFFFFF);
}

HANDLE CreateProcessHandle(PEPROCESS process, PVOID object, ACCESS_MASK granted)
{
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    HANDLE handle = reinterpret_cast<HANDLE>(table.nextHandle);
    table.nextHandle += 4;
    table.handles[handle] = HandleEntry{object, process, granted};
    return handle;
}

std::vector<HANDLE> HandlesOf(PEPROCESS process)
{
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    std::vector<HANDLE> handles;
    for (const auto& entry : table.handles)
        if (entry.second.process == process)
            handles.push_back(entry.first);
    return handles;
}

PVOID ObjectFromHandle(HANDLE handle, POBJECT_TYPE type)
{
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.handles.find(handle);
    if (it == table.handles.end() || !Visible(it->second, KernelMode))
        return nullptr;
    if (type && table.objects.at(it->second.object).type != type)
        return nullptr;
    return it->second.object;
}

size_t OpenHandleCount()
{
    ObjectTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.handles.size();
}

}  // namespace host
