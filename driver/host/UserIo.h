// I/O from a simulated user process: opening a device interface by its link, buffered device controls
// (waited for or overlapped), cancelling them, and closing the file with CLEANUP and CLOSE. Every IRP goes to
// the top of the interface's device stack from a thread attached to the process, with user requestor mode.
#pragma once

#include "driver/host/Io.h"

#include <string>

namespace host {

// An overlapped device control; it waits for its IRP when it goes.
class OverlappedIo
{
public:
    OverlappedIo() = default;
    ~OverlappedIo();
    OverlappedIo(const OverlappedIo&) = delete;
    OverlappedIo& operator=(const OverlappedIo&) = delete;

    bool Done() const;
    // Waits at most the span (virtual milliseconds); whether the request completed.
    bool Wait(LONGLONG milliseconds);
    NTSTATUS Status() const;
    ULONG_PTR Information() const;

private:
    friend struct UserIoAccess;
    struct Request* m_request = nullptr;
};

// Opens "link" (an enabled interface's symbolic link): a CREATE with the file name the link ends in ("\" and
// the reference string, or empty). On success *file is a handle of the process.
NTSTATUS OpenFile(UserProcess& process, const std::u16string& link, HANDLE* file);

// METHOD_BUFFERED: the system buffer holds max(in, out) bytes, the input first and the rest poisoned; the
// Information bytes go back only when out > 0 and the status is not an error, and Information above a non-zero
// out is a violation. Waits for the request.
NTSTATUS DeviceIoControl(UserProcess& process, HANDLE file, ULONG code, const void* input, ULONG inputLength,
                         PVOID output, ULONG outputLength, ULONG_PTR* information = nullptr);
// The same, returning at once with the IRP's dispatch status (STATUS_PENDING while it pends); the buffers
// must outlive io's wait.
NTSTATUS DeviceIoControlOverlapped(UserProcess& process, HANDLE file, ULONG code, const void* input, ULONG inputLength,
                                   PVOID output, ULONG outputLength, OverlappedIo* io);
// Cancels the process's outstanding requests on the file.
NTSTATUS CancelIo(UserProcess& process, HANDLE file);
// CLEANUP, then CLOSE once the file's requests are done, then the handle goes. The IRPs are sent from a thread
// attached to context (the file's process when null).
NTSTATUS CloseFile(UserProcess& process, HANDLE file, PEPROCESS context = nullptr);
// Requests of the process not yet completed.
size_t OutstandingRequests(const UserProcess& process);

}  // namespace host
