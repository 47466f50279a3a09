// Named callback objects.
#include "driver/host/Callback.h"

#include "driver/host/Irql.h"
#include "driver/host/Pool.h"
#include "driver/host/Rtl.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

const ULONG kObjectTag = 'llaC';
const ULONG kRegistrationTag = 'geRC';

struct Registration
{
    PCALLBACK_OBJECT object;
    PCALLBACK_FUNCTION function;
    PVOID context;
};

}  // namespace

struct _CALLBACK_OBJECT
{
    std::u16string name;  // upper case; empty for an unnamed object
    bool allowMultiple;
    std::vector<Registration*> registrations;
};

namespace {

struct CallbackNamespace
{
    std::recursive_mutex lock;
    std::map<std::u16string, PCALLBACK_OBJECT> byName;
};

CallbackNamespace& Namespace()
{
    static CallbackNamespace* space = new CallbackNamespace;
    return *space;
}

void DestroyCallbackObject(PVOID memory)
{
    auto* object = static_cast<PCALLBACK_OBJECT>(memory);
    {
        CallbackNamespace& space = Namespace();
        std::lock_guard<std::recursive_mutex> hold(space.lock);
        if (!object->name.empty())
            space.byName.erase(object->name);
    }
    object->~_CALLBACK_OBJECT();
    ExFreePoolWithTag(object, kObjectTag);
}

}  // namespace

NTSTATUS ExCreateCallback(PCALLBACK_OBJECT* callbackObject, POBJECT_ATTRIBUTES attributes, BOOLEAN create,
                          BOOLEAN allowMultipleCallbacks)
{
    if (!callbackObject || !attributes)
        return STATUS_INVALID_PARAMETER;
    *callbackObject = nullptr;
    std::u16string name = host::Upcase(host::Text(attributes->ObjectName));
    CallbackNamespace& space = Namespace();
    std::lock_guard<std::recursive_mutex> hold(space.lock);
    if (!name.empty()) {
        auto it = space.byName.find(name);
        if (it != space.byName.end()) {
            ObReferenceObject(it->second);
            *callbackObject = it->second;
            return STATUS_SUCCESS;
        }
    }
    if (!create)
        return STATUS_OBJECT_NAME_NOT_FOUND;
    void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(_CALLBACK_OBJECT), kObjectTag);
    if (!memory)
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* object = new (memory) _CALLBACK_OBJECT{name, allowMultipleCallbacks != FALSE, {}};
    host::RegisterObject(object, *ExCallbackObjectType, DestroyCallbackObject);
    if (attributes->Attributes & OBJ_PERMANENT)
        ObReferenceObject(object);  // the namespace's own reference, never dropped
    if (!name.empty())
        space.byName[name] = object;
    *callbackObject = object;
    return STATUS_SUCCESS;
}

PVOID ExRegisterCallback(PCALLBACK_OBJECT callbackObject, PCALLBACK_FUNCTION function, PVOID context)
{
    CallbackNamespace& space = Namespace();
    std::lock_guard<std::recursive_mutex> hold(space.lock);
    if (!callbackObject->allowMultiple && !callbackObject->registrations.empty())
        return nullptr;
    void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(Registration), kRegistrationTag);
    if (!memory)
        return nullptr;
    auto* registration = new (memory) Registration{callbackObject, function, context};
    ObReferenceObject(callbackObject);
    callbackObject->registrations.push_back(registration);
    return registration;
}

void ExUnregisterCallback(PVOID registrationHandle)
{
    auto* registration = static_cast<Registration*>(registrationHandle);
    PCALLBACK_OBJECT object = registration->object;
    {
        CallbackNamespace& space = Namespace();
        std::lock_guard<std::recursive_mutex> hold(space.lock);
        auto& list = object->registrations;
        auto it = std::find(list.begin(), list.end(), registration);
        if (it == list.end()) {
            host::ReportViolation("ExUnregisterCallback of a registration that is not registered");
            return;
        }
        list.erase(it);
    }
    ExFreePoolWithTag(registration, kRegistrationTag);
    ObDereferenceObject(object);
}

void ExNotifyCallback(PVOID callbackObject, PVOID argument1, PVOID argument2)
{
    auto* object = static_cast<PCALLBACK_OBJECT>(callbackObject);
    std::vector<Registration> calls;
    {
        CallbackNamespace& space = Namespace();
        std::lock_guard<std::recursive_mutex> hold(space.lock);
        for (Registration* r : object->registrations)
            calls.push_back(*r);
    }
    for (const Registration& r : calls)
        r.function(r.context, argument1, argument2);
}

namespace host {

bool CallbackObjectExists(PCWSTR name)
{
    CallbackNamespace& space = Namespace();
    std::lock_guard<std::recursive_mutex> hold(space.lock);
    return space.byName.count(Upcase(Text(name))) != 0;
}

}  // namespace host
