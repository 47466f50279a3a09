// Named callback objects of the executive: a name in the object namespace, registrations and notification.
#pragma once

#include "driver/host/Object.h"

typedef struct _CALLBACK_OBJECT* PCALLBACK_OBJECT;
typedef VOID CALLBACK_FUNCTION(PVOID CallbackContext, PVOID Argument1, PVOID Argument2);
typedef CALLBACK_FUNCTION* PCALLBACK_FUNCTION;

// Opens the named object (a new reference) or, with create, makes it. An object made with OBJ_PERMANENT keeps
// its name and memory after its last reference, as the kernel keeps permanent objects.
NTSTATUS ExCreateCallback(PCALLBACK_OBJECT* callbackObject, POBJECT_ATTRIBUTES attributes, BOOLEAN create,
                          BOOLEAN allowMultipleCallbacks);
// Null when the object takes one registration only and has it, or without memory.
PVOID ExRegisterCallback(PCALLBACK_OBJECT callbackObject, PCALLBACK_FUNCTION function, PVOID context);
void ExUnregisterCallback(PVOID registration);
// Calls every registration at the caller's level, in registration order.
void ExNotifyCallback(PVOID callbackObject, PVOID argument1, PVOID argument2);

namespace host {

// Whether a callback object of that name (for example L"\\Callback\\Name") is in the namespace.
bool CallbackObjectExists(PCWSTR name);

}  // namespace host
