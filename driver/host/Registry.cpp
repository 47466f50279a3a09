// The in-memory registry.
#include "driver/host/Registry.h"

#include "driver/host/Irql.h"
#include "driver/host/Pool.h"
#include "driver/host/Rtl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

const ULONG kHandleTag = ' yeK';

struct Value
{
    std::u16string name;
    ULONG type;
    std::vector<UCHAR> data;
};

struct Key
{
    std::u16string name;
    Key* parent = nullptr;
    std::vector<std::shared_ptr<Key>> children;
    std::vector<Value> values;
    bool deleted = false;
};

struct KeyHandle
{
    std::shared_ptr<Key> key;
};

struct Registry
{
    std::recursive_mutex lock;
    std::shared_ptr<Key> root;
    Registry() { Reset(); }
    void Reset()
    {
        root = std::make_shared<Key>();
        root->name = u"REGISTRY";
    }
};

Registry& R()
{
    static Registry* registry = new Registry;
    return *registry;
}

std::vector<std::u16string> SplitPath(const std::u16string& path)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::shared_ptr<Key> Child(const std::shared_ptr<Key>& key, const std::u16string& name)
{
    for (const auto& child : key->children)
        if (host::EqualNoCase(child->name, name))
            return child;
    return nullptr;
}

void DestroyHandle(PVOID object)
{
    auto* handle = static_cast<KeyHandle*>(object);
    handle->~KeyHandle();
    ExFreePoolWithTag(handle, kHandleTag);
}

std::shared_ptr<Key> KeyOf(HANDLE handle)
{
    auto* object = static_cast<KeyHandle*>(host::ObjectFromHandle(handle, *CmKeyObjectType));
    return object ? object->key : nullptr;
}

NTSTATUS MakeHandle(const std::shared_ptr<Key>& key, PHANDLE handle)
{
    void* memory = ExAllocatePoolWithTag(PagedPool, sizeof(KeyHandle), kHandleTag);
    if (!memory)
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* object = new (memory) KeyHandle{key};
    host::RegisterObject(object, *CmKeyObjectType, DestroyHandle);
    *handle = host::CreateHandle(object);
    return STATUS_SUCCESS;
}

// Finds the key a name leads to; with create, makes the last level when only it is missing.
NTSTATUS Resolve(POBJECT_ATTRIBUTES attributes, bool create, bool createAll, std::shared_ptr<Key>* found, bool* created)
{
    if (!attributes)
        return STATUS_INVALID_PARAMETER;
    std::u16string name = host::Text(attributes->ObjectName);
    std::shared_ptr<Key> key;
    std::vector<std::u16string> parts = SplitPath(name);
    if (attributes->RootDirectory) {
        key = KeyOf(attributes->RootDirectory);
        if (!key)
            return STATUS_INVALID_HANDLE;
        if (!name.empty() && name[0] == u'\\')
            return STATUS_OBJECT_PATH_SYNTAX_BAD;
    } else {
        if (name.empty() || name[0] != u'\\' || parts.empty() || !host::EqualNoCase(parts[0], u"REGISTRY"))
            return STATUS_OBJECT_PATH_SYNTAX_BAD;
        key = R().root;
        parts.erase(parts.begin());
    }
    if (key->deleted)
        return STATUS_KEY_DELETED;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::shared_ptr<Key> next = Child(key, parts[i]);
        if (!next) {
            if (!create || (i + 1 != parts.size() && !createAll))
                return i + 1 == parts.size() ? STATUS_OBJECT_NAME_NOT_FOUND : STATUS_OBJECT_PATH_NOT_FOUND;
            next = std::make_shared<Key>();
            next->name = parts[i];
            next->parent = key.get();
            key->children.push_back(next);
            if (created)
                *created = true;
        }
        key = next;
    }
    *found = key;
    return STATUS_SUCCESS;
}

Value* FindValue(Key& key, const std::u16string& name)
{
    for (Value& v : key.values)
        if (host::EqualNoCase(v.name, name))
            return &v;
    return nullptr;
}

// Replaces the named value's type and data, adding the value when the key has none of that name.
void StoreValue(Key& key, const std::u16string& name, ULONG type, const void* data, size_t size)
{
    Value* value = FindValue(key, name);
    if (!value) {
        key.values.push_back(Value{name, type, {}});
        value = &key.values.back();
    }
    value->type = type;
    auto* bytes = static_cast<const UCHAR*>(data);
    value->data.assign(bytes, bytes + size);
}

// The size rule of the registry's query records: *resultLength gets the whole record's size; a buffer short of
// the fixed part gets nothing (STATUS_BUFFER_TOO_SMALL); one that holds the fixed part but not the rest gets the
// fixed part (STATUS_BUFFER_OVERFLOW). fill(bytes, fits) writes the fixed part, and the rest when fits.
template <class Fill>
NTSTATUS WriteRecord(PVOID buffer, ULONG length, PULONG resultLength, ULONG fixed, ULONG total, Fill fill)
{
    if (resultLength)
        *resultLength = total;
    if (length < fixed || !buffer)
        return STATUS_BUFFER_TOO_SMALL;
    const bool fits = length >= total;
    fill(static_cast<PUCHAR>(buffer), fits);
    return fits ? STATUS_SUCCESS : STATUS_BUFFER_OVERFLOW;
}

// Writes one value information record; the status and the whole record's size as the kernel gives them.
NTSTATUS FillValueRecord(const Value& value, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID buffer, ULONG length,
                         PULONG resultLength)
{
    ULONG nameBytes = static_cast<ULONG>(value.name.size() * 2);
    ULONG dataBytes = static_cast<ULONG>(value.data.size());
    ULONG fixed, total;
    switch (infoClass) {
    case KeyValueBasicInformation:
        fixed = offsetof(KEY_VALUE_BASIC_INFORMATION, Name);
        total = fixed + nameBytes;
        break;
    case KeyValueFullInformation:
        fixed = offsetof(KEY_VALUE_FULL_INFORMATION, Name);
        total = ((fixed + nameBytes + 3) & ~3u) + dataBytes;
        break;
    case KeyValuePartialInformation:
        fixed = offsetof(KEY_VALUE_PARTIAL_INFORMATION, Data);
        total = fixed + dataBytes;
        break;
    default:
        return STATUS_INVALID_PARAMETER;
    }
    return WriteRecord(buffer, length, resultLength, fixed, total, [&](PUCHAR bytes, bool fits) {
        switch (infoClass) {
        case KeyValueBasicInformation: {
            auto* info = reinterpret_cast<PKEY_VALUE_BASIC_INFORMATION>(bytes);
            info->TitleIndex = 0;
            info->Type = value.type;
            info->NameLength = nameBytes;
            if (fits)
                std::memcpy(bytes + fixed, value.name.data(), nameBytes);
            break;
        }
        case KeyValueFullInformation: {
            auto* info = reinterpret_cast<PKEY_VALUE_FULL_INFORMATION>(bytes);
            info->TitleIndex = 0;
            info->Type = value.type;
            info->DataOffset = (fixed + nameBytes + 3) & ~3u;
            info->DataLength = dataBytes;
            info->NameLength = nameBytes;
            if (fits) {
                std::memcpy(bytes + fixed, value.name.data(), nameBytes);
                if (dataBytes)
                    std::memcpy(bytes + info->DataOffset, value.data.data(), dataBytes);
            }
            break;
        }
        default: {
            auto* info = reinterpret_cast<PKEY_VALUE_PARTIAL_INFORMATION>(bytes);
            info->TitleIndex = 0;
            info->Type = value.type;
            info->DataLength = dataBytes;
            if (fits && dataBytes)
                std::memcpy(bytes + fixed, value.data.data(), dataBytes);
            break;
        }
        }
    });
}

NTSTATUS FillKeyRecord(const Key& key, KEY_INFORMATION_CLASS infoClass, PVOID buffer, ULONG length, PULONG resultLength)
{
    ULONG nameBytes = static_cast<ULONG>(key.name.size() * 2);
    ULONG fixed, total;
    switch (infoClass) {
    case KeyBasicInformation:
        fixed = offsetof(KEY_BASIC_INFORMATION, Name);
        total = fixed + nameBytes;
        break;
    case KeyNodeInformation:
        fixed = offsetof(KEY_NODE_INFORMATION, Name);
        total = fixed + nameBytes;
        break;
    case KeyFullInformation:
        fixed = total = offsetof(KEY_FULL_INFORMATION, Class);
        break;
    default:
        return STATUS_INVALID_PARAMETER;
    }
    // The full record has no name: fixed == total, so it always fits once written at all.
    return WriteRecord(buffer, length, resultLength, fixed, total, [&](PUCHAR bytes, bool fits) {
        if (infoClass == KeyBasicInformation) {
            auto* info = reinterpret_cast<PKEY_BASIC_INFORMATION>(bytes);
            info->LastWriteTime.QuadPart = 0;
            info->TitleIndex = 0;
            info->NameLength = nameBytes;
        } else if (infoClass == KeyNodeInformation) {
            auto* info = reinterpret_cast<PKEY_NODE_INFORMATION>(bytes);
            info->LastWriteTime.QuadPart = 0;
            info->TitleIndex = 0;
            info->ClassOffset = 0xFFFFFFFF;
            info->ClassLength = 0;
            info->NameLength = nameBytes;
        } else {
            auto* info = reinterpret_cast<PKEY_FULL_INFORMATION>(bytes);
            std::memset(info, 0, fixed);
            info->ClassOffset = 0xFFFFFFFF;
            info->SubKeys = static_cast<ULONG>(key.children.size());
            info->Values = static_cast<ULONG>(key.values.size());
            for (const auto& child : key.children)
                info->MaxNameLen = std::max(info->MaxNameLen, static_cast<ULONG>(child->name.size() * 2));
            for (const Value& v : key.values) {
                info->MaxValueNameLen = std::max(info->MaxValueNameLen, static_cast<ULONG>(v.name.size() * 2));
                info->MaxValueDataLen = std::max(info->MaxValueDataLen, static_cast<ULONG>(v.data.size()));
            }
            return;
        }
        if (fits)
            std::memcpy(bytes + fixed, key.name.data(), nameBytes);
    });
}

std::shared_ptr<Key> LiveKey(HANDLE handle, NTSTATUS* status)
{
    std::shared_ptr<Key> key = KeyOf(handle);
    *status = !key ? STATUS_INVALID_HANDLE : key->deleted ? STATUS_KEY_DELETED : STATUS_SUCCESS;
    return NT_SUCCESS(*status) ? key : nullptr;
}

// The common start of the Zw calls on an open key: the IRQL check, then body on the handle's live key under the
// registry lock; the handle's status when it names none.
template <class Body>
NTSTATUS OnLiveKey(const char* routine, HANDLE handle, Body body)
{
    host::CheckPassive(routine);
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    NTSTATUS status;
    std::shared_ptr<Key> key = LiveKey(handle, &status);
    return key ? body(key) : status;
}

}  // namespace

NTSTATUS ZwCreateKey(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, ULONG titleIndex,
                     PUNICODE_STRING keyClass, ULONG createOptions, PULONG disposition)
{
    (void)access;
    (void)titleIndex;
    (void)keyClass;
    (void)createOptions;
    host::CheckPassive("ZwCreateKey");
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    std::shared_ptr<Key> key;
    bool created = false;
    NTSTATUS status = Resolve(attributes, true, false, &key, &created);
    if (!NT_SUCCESS(status))
        return status;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return MakeHandle(key, handle);
}

NTSTATUS ZwOpenKey(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes)
{
    (void)access;
    host::CheckPassive("ZwOpenKey");
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    std::shared_ptr<Key> key;
    NTSTATUS status = Resolve(attributes, false, false, &key, nullptr);
    if (!NT_SUCCESS(status))
        return status;
    return MakeHandle(key, handle);
}

NTSTATUS ZwQueryValueKey(HANDLE handle, PUNICODE_STRING valueName, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID buffer,
                         ULONG length, PULONG resultLength)
{
    return OnLiveKey("ZwQueryValueKey", handle, [&](const std::shared_ptr<Key>& key) {
        Value* value = FindValue(*key, host::Text(valueName));
        if (!value)
            return STATUS_OBJECT_NAME_NOT_FOUND;
        return FillValueRecord(*value, infoClass, buffer, length, resultLength);
    });
}

NTSTATUS ZwSetValueKey(HANDLE handle, PUNICODE_STRING valueName, ULONG titleIndex, ULONG type, PVOID data,
                       ULONG dataSize)
{
    (void)titleIndex;
    host::CheckPassive("ZwSetValueKey");
    if (dataSize && !data)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    NTSTATUS status;
    std::shared_ptr<Key> key = LiveKey(handle, &status);
    if (!key)
        return status;
    StoreValue(*key, host::Text(valueName), type, data, dataSize);
    return STATUS_SUCCESS;
}

NTSTATUS ZwDeleteValueKey(HANDLE handle, PUNICODE_STRING valueName)
{
    return OnLiveKey("ZwDeleteValueKey", handle, [&](const std::shared_ptr<Key>& key) {
        std::u16string name = host::Text(valueName);
        for (auto it = key->values.begin(); it != key->values.end(); ++it)
            if (host::EqualNoCase(it->name, name)) {
                key->values.erase(it);
                return STATUS_SUCCESS;
            }
        return STATUS_OBJECT_NAME_NOT_FOUND;
    });
}

NTSTATUS ZwEnumerateKey(HANDLE handle, ULONG index, KEY_INFORMATION_CLASS infoClass, PVOID buffer, ULONG length,
                        PULONG resultLength)
{
    return OnLiveKey("ZwEnumerateKey", handle, [&](const std::shared_ptr<Key>& key) {
        if (index >= key->children.size())
            return STATUS_NO_MORE_ENTRIES;
        return FillKeyRecord(*key->children[index], infoClass, buffer, length, resultLength);
    });
}

NTSTATUS ZwEnumerateValueKey(HANDLE handle, ULONG index, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID buffer,
                             ULONG length, PULONG resultLength)
{
    return OnLiveKey("ZwEnumerateValueKey", handle, [&](const std::shared_ptr<Key>& key) {
        if (index >= key->values.size())
            return STATUS_NO_MORE_ENTRIES;
        return FillValueRecord(key->values[index], infoClass, buffer, length, resultLength);
    });
}

NTSTATUS ZwQueryKey(HANDLE handle, KEY_INFORMATION_CLASS infoClass, PVOID buffer, ULONG length, PULONG resultLength)
{
    return OnLiveKey("ZwQueryKey", handle, [&](const std::shared_ptr<Key>& key) {
        return FillKeyRecord(*key, infoClass, buffer, length, resultLength);
    });
}

NTSTATUS ZwDeleteKey(HANDLE handle)
{
    return OnLiveKey("ZwDeleteKey", handle, [&](const std::shared_ptr<Key>& key) {
        if (!key->children.empty() || !key->parent)
            return STATUS_CANNOT_DELETE;
        key->deleted = true;
        auto& siblings = key->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), key));
        key->parent = nullptr;
        return STATUS_SUCCESS;
    });
}

NTSTATUS ZwFlushKey(HANDLE handle)
{
    NTSTATUS status;
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    return LiveKey(handle, &status) ? STATUS_SUCCESS : status;
}

namespace host {

namespace {

std::shared_ptr<Key> KeyAt(const std::u16string& path, bool create)
{
    UNICODE_STRING name;
    name.Buffer = const_cast<PWSTR>(Wide(path));
    name.Length = name.MaximumLength = static_cast<USHORT>(path.size() * 2);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    std::shared_ptr<Key> key;
    return NT_SUCCESS(Resolve(&attributes, create, create, &key, nullptr)) ? key : nullptr;
}

}  // namespace

void ResetRegistry()
{
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    R().Reset();
}

void WriteRegistryValue(const std::u16string& keyPath, const std::u16string& name, ULONG type, const void* data,
                        size_t size)
{
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    std::shared_ptr<Key> key = KeyAt(keyPath, true);
    if (key)
        StoreValue(*key, name, type, data, size);
}

void WriteRegistryString(const std::u16string& keyPath, const std::u16string& name, const std::u16string& text)
{
    WriteRegistryValue(keyPath, name, REG_SZ, text.c_str(), (text.size() + 1) * 2);
}

bool ReadRegistryValue(const std::u16string& keyPath, const std::u16string& name, RegistryValue* value)
{
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    std::shared_ptr<Key> key = KeyAt(keyPath, false);
    Value* found = key ? FindValue(*key, name) : nullptr;
    if (!found)
        return false;
    if (value) {
        value->type = found->type;
        value->data = found->data;
    }
    return true;
}

bool RegistryKeyExists(const std::u16string& keyPath)
{
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    return KeyAt(keyPath, false) != nullptr;
}

std::vector<std::u16string> RegistryValueNames(const std::u16string& keyPath)
{
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    std::vector<std::u16string> names;
    if (std::shared_ptr<Key> key = KeyAt(keyPath, false))
        for (const Value& v : key->values)
            names.push_back(v.name);
    return names;
}

std::u16string RegistryKeyPath(HANDLE handle)
{
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    std::shared_ptr<Key> key = KeyOf(handle);
    std::u16string path;
    for (Key* k = key.get(); k; k = k->parent)
        path = u"\\" + k->name + path;
    return path;
}

NTSTATUS CreateRegistryPath(const std::u16string& keyPath, PHANDLE handle)
{
    std::lock_guard<std::recursive_mutex> hold(R().lock);
    std::shared_ptr<Key> key = KeyAt(keyPath, true);
    if (!key)
        return STATUS_OBJECT_PATH_SYNTAX_BAD;
    return MakeHandle(key, handle);
}

}  // namespace host
