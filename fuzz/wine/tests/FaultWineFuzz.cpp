// A target with deliberate faults behind magic inputs, for the driver's own test: each first four bytes choose
// one; any other input, and a C++ exception the target catches itself, must pass.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

volatile int g_zero = 0;
volatile int g_bottom = -1;  // never reached: the recursion ends only by overflowing the stack

int Recurse(int depth)
{
    if (depth == g_bottom)
        return 0;
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[0];
}

bool Is(const uint8_t* data, size_t size, const char* magic)
{
    return size >= 4 && std::memcmp(data, magic, 4) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (Is(data, size, "NULL"))
        *static_cast<volatile int*>(nullptr) = 1;
    if (Is(data, size, "DIV0"))
        g_zero = g_bottom / g_zero;  // both volatile: no constant numerator for the compiler to fold
    if (Is(data, size, "DEEP"))
        g_zero = Recurse(0);
    if (Is(data, size, "ABRT"))
        std::abort();
    if (Is(data, size, "HANG"))
        Sleep(INFINITE);
    if (Is(data, size, "THRW")) {
        try {
            throw std::runtime_error("caught here");
        } catch (const std::exception&) {}
    }
    return 0;
}
