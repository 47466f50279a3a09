// Object attributes, referenced objects and handles: the object-manager part of the host kernel.
#pragma once

#include "driver/host/HostTypes.h"

#include <cstddef>
#include <vector>

typedef struct _KPROCESS KPROCESS, *PKPROCESS, EPROCESS, *PEPROCESS;

typedef struct _OBJECT_ATTRIBUTES
{
    ULONG Length;
    HANDLE RootDirectory;
    PUNICODE_STRING ObjectName;
    ULONG Attributes;
    PVOID SecurityDescriptor;
    PVOID SecurityQualityOfService;
} OBJECT_ATTRIBUTES, *POBJECT_ATTRIBUTES;
typedef const OBJECT_ATTRIBUTES* PCOBJECT_ATTRIBUTES;

#define OBJ_INHERIT          0x00000002L
#define OBJ_PERMANENT        0x00000010L
#define OBJ_EXCLUSIVE        0x00000020L
#define OBJ_CASE_INSENSITIVE 0x00000040L
#define OBJ_OPENIF           0x00000080L
#define OBJ_KERNEL_HANDLE    0x00000200L

#define InitializeObjectAttributes(p, n, a, r, s) \
    do { \
        (p)->Length = sizeof(OBJECT_ATTRIBUTES); \
        (p)->RootDirectory = (r); \
        (p)->Attributes = (a); \
        (p)->ObjectName = (n); \
        (p)->SecurityDescriptor = (s); \
        (p)->SecurityQualityOfService = nullptr; \
    } while (0)

#define DELETE              0x00010000L
#define SYNCHRONIZE         0x00100000L
#define STANDARD_RIGHTS_ALL 0x001F0000L
#define GENERIC_READ        0x80000000L
#define GENERIC_WRITE       0x40000000L
#define GENERIC_EXECUTE     0x20000000L
#define GENERIC_ALL         0x10000000L
#define THREAD_ALL_ACCESS   0x001FFFFFL
#define EVENT_ALL_ACCESS    0x001F0003L
#define EVENT_QUERY_STATE   0x0001L
#define EVENT_MODIFY_STATE  0x0002L

typedef struct _OBJECT_TYPE* POBJECT_TYPE;

typedef struct _OBJECT_HANDLE_INFORMATION
{
    ULONG HandleAttributes;
    ACCESS_MASK GrantedAccess;
} OBJECT_HANDLE_INFORMATION, *POBJECT_HANDLE_INFORMATION;

extern POBJECT_TYPE* PsThreadType;
extern POBJECT_TYPE* ExEventObjectType;
extern POBJECT_TYPE* IoFileObjectType;
extern POBJECT_TYPE* ExCallbackObjectType;
extern POBJECT_TYPE* CmKeyObjectType;
extern POBJECT_TYPE* PsProcessType;

// A null type accepts an object of any type. Kernel mode sees kernel handles and the current process's;
// user mode only the current process's, and only with the access the handle was granted.
NTSTATUS ObReferenceObjectByHandle(HANDLE handle, ACCESS_MASK access, POBJECT_TYPE type, KPROCESSOR_MODE mode,
                                   PVOID* object, POBJECT_HANDLE_INFORMATION info);
void ObReferenceObject(PVOID object);
void ObDereferenceObject(PVOID object);
#define ObfReferenceObject   ObReferenceObject
#define ObfDereferenceObject ObDereferenceObject
NTSTATUS ZwClose(HANDLE handle);

namespace host {

// Makes a host-made object referenced, with one reference for the caller; the last dereference calls destroy.
void RegisterObject(PVOID object, POBJECT_TYPE type, void (*destroy)(PVOID object));
// Whether the object is registered and not yet destroyed.
bool ObjectExists(PCVOID object);
POBJECT_TYPE ObjectTypeOf(PCVOID object);
// A handle of the current process (a kernel handle outside any user process) with all access that owns one
// reference on the object (the caller's, handed over); ZwClose drops it.
HANDLE CreateHandle(PVOID object);
// The same in the given process's table, with the given access.
HANDLE CreateProcessHandle(PEPROCESS process, PVOID object, ACCESS_MASK granted);
// The handles in a process's table.
std::vector<HANDLE> HandlesOf(PEPROCESS process);
// The process of kernel handles and system threads.
PEPROCESS SystemProcess();
// The object behind a handle without a new reference, or null; for the host's own Zw routines.
PVOID ObjectFromHandle(HANDLE handle, POBJECT_TYPE type);
size_t OpenHandleCount();

}  // namespace host
