// CString: the class library's wide string, with its clamping rules (Left(-1) is empty, Mid past the end is empty).
#pragma once

#include <windows.h>

#include <string>

class CString
{
public:
    CString() = default;
    CString(LPCWSTR text) : m_text(text ? text : L"") {}
    CString(LPCWSTR text, int length) : m_text(text ? text : L"", text && length > 0 ? length : 0) {}
    CString(WCHAR ch, int repeat = 1) : m_text(repeat > 0 ? repeat : 0, ch) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    WCHAR GetAt(int index) const { return m_text.at(index); }
    void SetAt(int index, WCHAR ch) { m_text.at(index) = ch; }
    WCHAR operator[](int index) const { return GetAt(index); }
    operator LPCWSTR() const { return m_text.c_str(); }
    LPCWSTR GetString() const { return m_text.c_str(); }

    CString& operator=(LPCWSTR text)
    {
        m_text = text ? text : L"";
        return *this;
    }
    CString& operator+=(const CString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(LPCWSTR text)
    {
        if (text)
            m_text += text;
        return *this;
    }
    CString& operator+=(WCHAR ch)
    {
        m_text += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, LPCWSTR b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(LPCWSTR a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, WCHAR b)
    {
        CString r(a);
        r += b;
        return r;
    }

    int Compare(LPCWSTR other) const;
    int CompareNoCase(LPCWSTR other) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

    // Searches answer -1 when nothing is found; a start past the end finds nothing.
    int Find(WCHAR ch, int start = 0) const;
    int Find(LPCWSTR sub, int start = 0) const;
    int ReverseFind(WCHAR ch) const;

    // Counts and starts are clamped to the string: negative counts give an empty string.
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;

    CString& MakeLower();
    CString& MakeUpper();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    int Replace(LPCWSTR oldText, LPCWSTR newText);

    // printf formatting with wide %s. A CString argument is passed as its text, so Format(L"%s", other) works
    // as it does in the class library (a string object itself cannot travel through '...').
    template <class... Args>
    void Format(LPCWSTR format, const Args&... args)
    {
        FormatText(format, PassVarArg(args)...);
    }
    void FormatV(LPCWSTR format, va_list args);
    static LPCWSTR PassVarArg(const CString& text) { return text.GetString(); }
    template <class T>
    static const T& PassVarArg(const T& value)
    {
        return value;
    }

    // The buffer holds at least minLength characters and a terminator until ReleaseBuffer.
    LPWSTR GetBuffer(int minLength = 0);
    LPWSTR GetBufferSetLength(int length);
    // -1 takes the length up to the first terminator.
    void ReleaseBuffer(int newLength = -1);

private:
    void FormatText(LPCWSTR format, ...);

    std::wstring m_text;
};
