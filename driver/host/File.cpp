// Files under "\SystemRoot" over a host folder.
#include "driver/host/File.h"

#include "driver/host/Irql.h"
#include "driver/host/Pool.h"
#include "driver/host/Rtl.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

const ULONG kFileTag = 'eliF';

struct FileObject
{
    int descriptor;
    LONGLONG position;
};

struct FileState
{
    std::mutex lock;
    std::string root;
    std::atomic<size_t> reads{0};
};

FileState& Files()
{
    static FileState* state = new FileState;
    return *state;
}

void DestroyFile(PVOID object)
{
    auto* file = static_cast<FileObject*>(object);
    ::close(file->descriptor);
    ExFreePoolWithTag(file, kFileTag);
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// The host path of a "\SystemRoot\..." name, each component matched case-insensitively when one exists.
NTSTATUS MapName(const std::u16string& name, std::string* path)
{
    const std::u16string prefix = u"\\SystemRoot\\";
    if (name.size() <= prefix.size() || !host::EqualNoCase(name.substr(0, prefix.size()), prefix))
        return STATUS_OBJECT_PATH_NOT_FOUND;
    std::string current = host::SystemRootFolder();
    std::string rest = host::Narrow(name.substr(prefix.size()));
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos)
            end = rest.size();
        std::string part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
            return STATUS_OBJECT_NAME_INVALID;
        std::string chosen = part;
        if (DIR* dir = ::opendir(current.c_str())) {
            while (dirent* entry = ::readdir(dir))
                if (SameNoCase(entry->d_name, part)) {
                    chosen = entry->d_name;
                    break;
                }
            ::closedir(dir);
        }
        current += "/" + chosen;
        start = end + 1;
    }
    *path = current;
    return STATUS_SUCCESS;
}

FileObject* FileOf(HANDLE handle)
{
    return static_cast<FileObject*>(host::ObjectFromHandle(handle, *IoFileObjectType));
}

// The common start of the calls on an open file: the IRQL check, then *file, the handle's file
// (STATUS_INVALID_HANDLE when it names none), and a status block and buffer (STATUS_INVALID_PARAMETER when missing).
NTSTATUS StartFileCall(const char* routine, HANDLE handle, PIO_STATUS_BLOCK ioStatus, bool bufferMissing,
                       FileObject** file)
{
    host::CheckPassive(routine);
    *file = FileOf(handle);
    if (!*file)
        return STATUS_INVALID_HANDLE;
    if (!ioStatus || bufferMissing)
        return STATUS_INVALID_PARAMETER;
    return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS ZwCreateFile(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, PIO_STATUS_BLOCK ioStatus,
                      PLARGE_INTEGER allocationSize, ULONG fileAttributes, ULONG shareAccess, ULONG disposition,
                      ULONG createOptions, PVOID eaBuffer, ULONG eaLength)
{
    (void)allocationSize;
    (void)fileAttributes;
    (void)shareAccess;
    (void)eaBuffer;
    (void)eaLength;
    host::CheckPassive("ZwCreateFile");
    if (!handle || !attributes || !ioStatus)
        return STATUS_INVALID_PARAMETER;
    std::string path;
    NTSTATUS status = MapName(host::Text(attributes->ObjectName), &path);
    if (!NT_SUCCESS(status))
        return ioStatus->Status = status;
    bool write = (access & (FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL)) != 0;
    int flags = write ? O_RDWR : O_RDONLY;
    struct stat info;
    bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return ioStatus->Status = STATUS_FILE_IS_A_DIRECTORY;
    ULONG_PTR result = FILE_OPENED;
    switch (disposition) {
    case FILE_OPEN:
        if (!exists)
            return ioStatus->Status = STATUS_OBJECT_NAME_NOT_FOUND;
        break;
    case FILE_CREATE:
        if (exists)
            return ioStatus->Status = STATUS_OBJECT_NAME_COLLISION;
        flags |= O_CREAT;
        result = FILE_CREATED;
        break;
    case FILE_OPEN_IF:
        flags |= O_CREAT;
        result = exists ? FILE_OPENED : FILE_CREATED;
        break;
    case FILE_OVERWRITE:
    case FILE_OVERWRITE_IF:
    case FILE_SUPERSEDE:
        if (!exists && disposition == FILE_OVERWRITE)
            return ioStatus->Status = STATUS_OBJECT_NAME_NOT_FOUND;
        flags |= O_CREAT | O_TRUNC;
        result = exists ? FILE_OVERWRITTEN : FILE_CREATED;
        break;
    default:
        return ioStatus->Status = STATUS_INVALID_PARAMETER;
    }
    if ((flags & O_CREAT) && !write)
        flags = (flags & ~O_RDONLY) | O_RDWR;
    (void)createOptions;
    int descriptor = ::open(path.c_str(), flags, 0644);
    if (descriptor < 0)
        return ioStatus->Status = STATUS_ACCESS_DENIED;
    void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(FileObject), kFileTag);
    if (!memory) {
        ::close(descriptor);
        return ioStatus->Status = STATUS_INSUFFICIENT_RESOURCES;
    }
    auto* file = new (memory) FileObject{descriptor, 0};
    host::RegisterObject(file, *IoFileObjectType, DestroyFile);
    *handle = host::CreateHandle(file);
    ioStatus->Status = STATUS_SUCCESS;
    ioStatus->Information = result;
    return STATUS_SUCCESS;
}

NTSTATUS ZwOpenFile(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, PIO_STATUS_BLOCK ioStatus,
                    ULONG shareAccess, ULONG openOptions)
{
    return ZwCreateFile(handle, access, attributes, ioStatus, nullptr, 0, shareAccess, FILE_OPEN, openOptions, nullptr,
                        0);
}

NTSTATUS ZwReadFile(HANDLE handle, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID apcContext,
                    PIO_STATUS_BLOCK ioStatus, PVOID buffer, ULONG length, PLARGE_INTEGER byteOffset, PULONG key)
{
    (void)event;
    (void)apcRoutine;
    (void)apcContext;
    (void)key;
    FileObject* file = nullptr;
    NTSTATUS status = StartFileCall("ZwReadFile", handle, ioStatus, length && !buffer, &file);
    if (!NT_SUCCESS(status))
        return status;
    ++Files().reads;
    LONGLONG offset = byteOffset ? byteOffset->QuadPart : file->position;
    if (offset < 0)
        return ioStatus->Status = STATUS_INVALID_PARAMETER;
    ssize_t got = ::pread(file->descriptor, buffer, length, offset);
    if (got < 0)
        return ioStatus->Status = STATUS_UNSUCCESSFUL;
    ioStatus->Information = static_cast<ULONG_PTR>(got);
    file->position = offset + got;
    if (got == 0 && length > 0)
        return ioStatus->Status = STATUS_END_OF_FILE;
    return ioStatus->Status = STATUS_SUCCESS;
}

NTSTATUS ZwWriteFile(HANDLE handle, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID apcContext,
                     PIO_STATUS_BLOCK ioStatus, PVOID buffer, ULONG length, PLARGE_INTEGER byteOffset, PULONG key)
{
    (void)event;
    (void)apcRoutine;
    (void)apcContext;
    (void)key;
    FileObject* file = nullptr;
    NTSTATUS status = StartFileCall("ZwWriteFile", handle, ioStatus, length && !buffer, &file);
    if (!NT_SUCCESS(status))
        return status;
    LONGLONG offset = byteOffset ? byteOffset->QuadPart : file->position;
    ssize_t put = ::pwrite(file->descriptor, buffer, length, offset);
    if (put < 0)
        return ioStatus->Status = STATUS_ACCESS_DENIED;
    ioStatus->Information = static_cast<ULONG_PTR>(put);
    file->position = offset + put;
    return ioStatus->Status = STATUS_SUCCESS;
}

NTSTATUS ZwQueryInformationFile(HANDLE handle, PIO_STATUS_BLOCK ioStatus, PVOID information, ULONG length,
                                FILE_INFORMATION_CLASS infoClass)
{
    FileObject* file = nullptr;
    NTSTATUS status = StartFileCall("ZwQueryInformationFile", handle, ioStatus, !information, &file);
    if (!NT_SUCCESS(status))
        return status;
    struct stat st;
    if (::fstat(file->descriptor, &st) != 0)
        return ioStatus->Status = STATUS_UNSUCCESSFUL;
    if (infoClass == FileStandardInformation) {
        if (length < sizeof(FILE_STANDARD_INFORMATION))
            return ioStatus->Status = STATUS_INFO_LENGTH_MISMATCH;
        auto* out = static_cast<PFILE_STANDARD_INFORMATION>(information);
        out->AllocationSize.QuadPart = (st.st_size + 4095) & ~4095LL;
        out->EndOfFile.QuadPart = st.st_size;
        out->NumberOfLinks = 1;
        out->DeletePending = FALSE;
        out->Directory = FALSE;
        ioStatus->Information = sizeof(FILE_STANDARD_INFORMATION);
    } else if (infoClass == FilePositionInformation) {
        if (length < sizeof(FILE_POSITION_INFORMATION))
            return ioStatus->Status = STATUS_INFO_LENGTH_MISMATCH;
        static_cast<PFILE_POSITION_INFORMATION>(information)->CurrentByteOffset.QuadPart = file->position;
        ioStatus->Information = sizeof(FILE_POSITION_INFORMATION);
    } else {
        return ioStatus->Status = STATUS_INVALID_PARAMETER;
    }
    return ioStatus->Status = STATUS_SUCCESS;
}

namespace host {

std::string SystemRootFolder()
{
    FileState& state = Files();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.root.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/systemroot.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (::mkdtemp(name.data())) {
            state.root = name.data();
            // Tests remove their files; the folder goes at exit when they left it empty.
            std::atexit([] { ::rmdir(Files().root.c_str()); });
        }
    }
    return state.root;
}

void SetSystemRootFolder(const std::string& folder)
{
    FileState& state = Files();
    std::lock_guard<std::mutex> hold(state.lock);
    state.root = folder;
}

size_t FileReadCount()
{
    return Files().reads;
}

}  // namespace host
