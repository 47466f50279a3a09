// The mutation driver's main: replays files or runs a corpus and a fixed count of mutated inputs through the
// target on a worker thread, and reports the first crash or time-out with the input that caused it.
#include <windows.h>

#include <shellapi.h>

#include "fuzz/wine/MutationDriver.h"
#include "fuzz/wine/ScratchFolder.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

constexpr DWORD kTimeoutMs = 5000;

// Between the main thread and the worker that runs the inputs.
struct SharedRun
{
    HANDLE go = nullptr;       // the main thread has set input
    HANDLE done = nullptr;     // the worker has run it
    HANDLE crashed = nullptr;  // a handler on the worker saw a fatal exception or abort()
    const FuzzBytes* input = nullptr;
    volatile LONG code = 0;  // the exception code (or kAbortCode) the handler saw
};
SharedRun g_run;

constexpr DWORD kAbortCode = 0x40000015;  // as Windows reports a program that called abort()

bool IsFatal(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
    case STATUS_HEAP_CORRUPTION:
    case STATUS_STACK_BUFFER_OVERRUN:
        return true;
    default:
        return false;
    }
}

const char* CodeName(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "divide by zero";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction";
    case kAbortCode:
        return "abort";
    default:
        return "fatal exception";
    }
}

// Runs on the crashed thread, possibly with almost no stack left: it only wakes the main thread, which writes
// the artifact, and waits there to be ended with the process.
[[noreturn]] void ReportFromWorker(DWORD code)
{
    InterlockedCompareExchange(&g_run.code, static_cast<LONG>(code), 0);
    SetEvent(g_run.crashed);
    for (;;)
        Sleep(INFINITE);
}

LONG CALLBACK VectoredHandler(EXCEPTION_POINTERS* info)
{
    // First-chance exceptions the code handles itself (C++ throws among them) pass on.
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (!IsFatal(code))
        return EXCEPTION_CONTINUE_SEARCH;
    ReportFromWorker(code);
}

LONG WINAPI UnhandledFilter(EXCEPTION_POINTERS* info)
{
    ReportFromWorker(info->ExceptionRecord->ExceptionCode);
}

void AbortHandler(int)
{
    ReportFromWorker(kAbortCode);
}

DWORD WINAPI Worker(void*)
{
    // Room for the handler when the input overflows the stack.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    signal(SIGABRT, AbortHandler);
    int argc = 0;
    char** argv = nullptr;
    LLVMFuzzerInitialize(&argc, &argv);
    SetEvent(g_run.done);
    for (;;) {
        WaitForSingleObject(g_run.go, INFINITE);
        const FuzzBytes& input = *g_run.input;
        // A copy of exactly the input's size, so a read past its end goes past the allocation.
        uint8_t* bytes = input.empty() ? nullptr : new uint8_t[input.size()];
        if (bytes != nullptr)
            std::memcpy(bytes, input.data(), input.size());
        LLVMFuzzerTestOneInput(bytes, input.size());
        delete[] bytes;
        SetEvent(g_run.done);
    }
}

struct Options
{
    std::wstring corpus;
    std::wstring dict;
    std::wstring artifacts = L".";
    unsigned long long inputs = 0;
    unsigned long long seed = 1;
    size_t maxLength = 0;
    std::vector<std::wstring> files;
};

bool ReadFileBytes(const std::wstring& path, FuzzBytes& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) != 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty()
            || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

std::string Narrow(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &result[0], n, nullptr, nullptr);
    return result;
}

// The files of a folder, sorted by name so every run takes the seeds in the same order.
bool ListFolder(const std::wstring& folder, std::vector<std::wstring>& paths)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    std::vector<std::wstring> names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    for (const std::wstring& name : names)
        paths.push_back(folder + L"\\" + name);
    return true;
}

bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == L"--corpus" && hasValue) {
            options.corpus = argv[++i];
        } else if (arg == L"--dict" && hasValue) {
            options.dict = argv[++i];
        } else if (arg == L"--artifacts" && hasValue) {
            options.artifacts = argv[++i];
        } else if ((arg == L"--inputs" || arg == L"--seed" || arg == L"--max-len") && hasValue) {
            wchar_t* end = nullptr;
            const unsigned long long value = wcstoull(argv[++i], &end, 0);
            if (end == argv[i] || *end != L'\0')
                return false;
            if (arg == L"--inputs")
                options.inputs = value;
            else if (arg == L"--seed")
                options.seed = value;
            else
                options.maxLength = static_cast<size_t>(value);
        } else if (arg.compare(0, 2, L"--") == 0) {
            return false;
        } else {
            options.files.push_back(arg);
        }
    }
    return true;
}

// Writes the input that crashed or hung, reports it and ends the process; the worker may still be running.
[[noreturn]] void ReportAndExit(const Options& options, const FuzzBytes& input, const char* kind, DWORD code)
{
    CreateDirectoryW(options.artifacts.c_str(), nullptr);
    const std::wstring name = std::wstring(kind, kind + strlen(kind)) + L"-";
    const std::string hash = HashName(input);
    const std::wstring path = options.artifacts + L"\\" + name + std::wstring(hash.begin(), hash.end());
    const bool written = WriteWholeFile(path, input.data(), input.size());
    if (code != 0)
        printf("==WINEFUZZ== crash: exception 0x%08lX (%s), input %s%s\n", static_cast<unsigned long>(code),
               CodeName(code), Narrow(path).c_str(), written ? "" : " (could not be written)");
    else
        printf("==WINEFUZZ== crash: timeout (input ran over %lu s), input %s%s\n",
               static_cast<unsigned long>(kTimeoutMs / 1000), Narrow(path).c_str(),
               written ? "" : " (could not be written)");
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;)
        Sleep(INFINITE);
}

void RunOne(const Options& options, const FuzzBytes& input)
{
    g_run.input = &input;
    SetEvent(g_run.go);
    HANDLE events[] = {g_run.done, g_run.crashed};
    const DWORD result = WaitForMultipleObjects(2, events, FALSE, kTimeoutMs);
    if (result == WAIT_OBJECT_0)
        return;
    if (result == WAIT_OBJECT_0 + 1)
        ReportAndExit(options, input, "crash", static_cast<DWORD>(g_run.code));
    ReportAndExit(options, input, "timeout", 0);
}

int Usage()
{
    fprintf(stderr,
            "usage: <target>.exe --corpus DIR --inputs N [--seed S] [--dict FILE] [--max-len BYTES] "
            "[--artifacts DIR] [FILE...]\n");
    return 2;
}

int Run(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options) || (options.files.empty() && options.corpus.empty()))
        return Usage();

    std::vector<FuzzBytes> tokens;
    if (!options.dict.empty()) {
        FuzzBytes text;
        int badLine = 0;
        if (!ReadFileBytes(options.dict, text)
            || !ParseDictionary(std::string(text.begin(), text.end()), tokens, badLine)) {
            fprintf(stderr, "==WINEFUZZ== cannot read the dictionary %s (line %d)\n", Narrow(options.dict).c_str(),
                    badLine);
            return 2;
        }
    }
    // Replays take exactly the files named; a run takes the corpus.
    std::vector<std::wstring> paths = options.files;
    if (paths.empty() && !ListFolder(options.corpus, paths)) {
        fprintf(stderr, "==WINEFUZZ== cannot list the corpus %s\n", Narrow(options.corpus).c_str());
        return 2;
    }
    std::vector<FuzzBytes> seeds(paths.size());
    size_t longest = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!ReadFileBytes(paths[i], seeds[i])) {
            fprintf(stderr, "==WINEFUZZ== cannot read %s\n", Narrow(paths[i]).c_str());
            return 2;
        }
        longest = std::max(longest, seeds[i].size());
    }
    const size_t maxLength = options.maxLength != 0 ? options.maxLength : std::max<size_t>(4096, longest);
    const unsigned long long mutated = options.files.empty() ? options.inputs : 0;

    g_run.go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_run.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_run.crashed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    AddVectoredExceptionHandler(1, VectoredHandler);
    SetUnhandledExceptionFilter(UnhandledFilter);
    // No error boxes: a crash is reported here, not by a dialog no one answers.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // A large stack, so deep but finite recursion is not taken for a fault the target would not have on its own.
    HANDLE worker = CreateThread(nullptr, 8 * 1024 * 1024, Worker, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (worker == nullptr)
        return 2;

    // The target's set-up runs on the worker too: windows it makes belong to the thread that runs the inputs.
    HANDLE started[] = {g_run.done, g_run.crashed};
    if (WaitForMultipleObjects(2, started, FALSE, INFINITE) != WAIT_OBJECT_0) {
        printf("==WINEFUZZ== crash: exception 0x%08lX (%s) in LLVMFuzzerInitialize\n",
               static_cast<unsigned long>(g_run.code), CodeName(static_cast<DWORD>(g_run.code)));
        fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 1);
    }

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (const FuzzBytes& seed : seeds)
        RunOne(options, seed);
    CMutator mutator(options.seed, seeds, tokens, maxLength);
    for (unsigned long long i = 0; i < mutated; ++i)
        RunOne(options, mutator.Next());
    QueryPerformanceCounter(&end);

    const unsigned long long total = seeds.size() + mutated;
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    printf("==WINEFUZZ== done: %llu inputs, %.0f inputs/s, 0 crashes\n", total,
           seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
    fflush(stdout);
    // The worker waits for its next input and ends with the process; the target's static objects clean up.
    return 0;
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    return argv == nullptr ? 2 : Run(argc, argv);
}
