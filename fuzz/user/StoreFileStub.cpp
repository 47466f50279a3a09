// The store file's reads and writes, which the schema's file routines call and the profile repair never does:
// reaching one from a fuzz target is a fault of the target.
#include "public/StoreFile.h"

#include <cstdlib>

int CStoreFile::Int(LPCWSTR, LPCWSTR, int)
{
    std::abort();
}

CString CStoreFile::String(LPCWSTR, LPCWSTR)
{
    std::abort();
}

void CStoreFile::Struct(LPCWSTR, LPCWSTR, LPVOID, UINT)
{
    std::abort();
}

void CStoreFile::WriteInt(LPCWSTR, LPCWSTR, int)
{
    std::abort();
}

void CStoreFile::WriteString(LPCWSTR, LPCWSTR, LPCWSTR)
{
    std::abort();
}
