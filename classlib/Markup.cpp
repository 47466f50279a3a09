// CMarkup: decoding, a small well-formedness-checking parser and the position walk.
#include "classlib/Markup.h"

#include <cwchar>

namespace {

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsNameChar(wchar_t c)
{
    return !(IsSpace(c) || c == L'<' || c == L'>' || c == L'/' || c == L'=' || c == L'"' || c == L'\'' || c == 0);
}

// Bytes of a file as text: a BOM picks UTF-8 or UTF-16LE; without one UTF-8, or the ANSI code page when the
// bytes are not valid UTF-8. False when the bytes cannot be decoded.
bool Decode(const std::string& bytes, std::wstring& text)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        if ((size - 2) % 2 != 0)
            return false;
        text.assign((size - 2) / 2, L'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
        return true;
    }
    size_t skip = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    const char* start = bytes.data() + skip;
    int length = static_cast<int>(size - skip);
    if (length == 0) {
        text.clear();
        return true;
    }
    UINT codePage = CP_UTF8;
    int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, start, length, nullptr, 0);
    if (needed <= 0 && !skip) {
        codePage = CP_ACP;
        needed = MultiByteToWideChar(CP_ACP, 0, start, length, nullptr, 0);
    }
    if (needed <= 0)
        return false;
    text.assign(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, start, length, &text[0], needed);
    return true;
}

// Decodes the entity at text[pos] ('&'); on success appends it and moves pos past the ';'. An '&' that starts no
// known entity stays as it is, so a stray ampersand in a caption does not cost the whole file.
void AppendEntity(const std::wstring& text, size_t& pos, std::wstring& out)
{
    static const struct
    {
        const wchar_t* name;
        wchar_t ch;
    } named[] = {
        {L"lt", L'<'}, {L"gt", L'>'}, {L"amp", L'&'}, {L"quot", L'"'}, {L"apos", L'\''},
    };
    size_t end = text.find(L';', pos);
    if (end != std::wstring::npos && end - pos <= 10) {
        std::wstring name = text.substr(pos + 1, end - pos - 1);
        for (const auto& entity : named) {
            if (name == entity.name) {
                out += entity.ch;
                pos = end + 1;
                return;
            }
        }
        if (name.size() >= 2 && name[0] == L'#') {
            bool hex = name[1] == L'x' || name[1] == L'X';
            const wchar_t* digits = name.c_str() + (hex ? 2 : 1);
            wchar_t* stop = nullptr;
            unsigned long code = wcstoul(digits, &stop, hex ? 16 : 10);
            if (*digits && stop && *stop == 0 && code > 0 && code <= 0x10FFFF) {
                if (code >= 0x10000) {
                    code -= 0x10000;
                    out += static_cast<wchar_t>(0xD800 + (code >> 10));
                    out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
                } else {
                    out += static_cast<wchar_t>(code);
                }
                pos = end + 1;
                return;
            }
        }
    }
    out += L'&';
    ++pos;
}

std::wstring DecodeText(const std::wstring& text)
{
    std::wstring out;
    for (size_t pos = 0; pos < text.size();) {
        if (text[pos] == L'&')
            AppendEntity(text, pos, out);
        else
            out += text[pos++];
    }
    return out;
}

}  // namespace

void CMarkup::Clear()
{
    m_elements.assign(1, Element());
    m_wellFormed = FALSE;
    ResetPos();
}

BOOL CMarkup::Load(LPCWSTR path)
{
    Clear();
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    std::string bytes;
    LARGE_INTEGER size = {};
    bool read = GetFileSizeEx(file, &size) && size.QuadPart < 64 * 1024 * 1024;
    if (read) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        read = bytes.empty()
            || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    CloseHandle(file);
    std::wstring text;
    if (!read || !Decode(bytes, text))
        return FALSE;
    return SetDoc(text.c_str());
}

BOOL CMarkup::SetDoc(LPCWSTR text)
{
    Clear();
    if (!text || !Parse(text)) {
        Clear();
        return FALSE;
    }
    m_wellFormed = TRUE;
    ResetPos();
    return TRUE;
}

bool CMarkup::Parse(const std::wstring& text)
{
    int open = 0;  // the element whose content is being read; 0 is the document
    std::wstring pendingText;
    bool anyElement = false;
    auto flushText = [&]() -> bool {
        if (open == 0) {
            // Only white space may stand between top-level elements.
            for (wchar_t c : pendingText) {
                if (!IsSpace(c))
                    return false;
            }
        } else {
            m_elements[static_cast<size_t>(open)].data += DecodeText(pendingText);
        }
        pendingText.clear();
        return true;
    };

    size_t pos = 0, size = text.size();
    while (pos < size) {
        if (text[pos] != L'<') {
            pendingText += text[pos++];
            continue;
        }
        if (!flushText())
            return false;
        if (text.compare(pos, 4, L"<!--") == 0) {
            size_t end = text.find(L"-->", pos + 4);
            if (end == std::wstring::npos)
                return false;
            pos = end + 3;
        } else if (text.compare(pos, 9, L"<![CDATA[") == 0) {
            size_t end = text.find(L"]]>", pos + 9);
            if (end == std::wstring::npos || open == 0)
                return false;
            m_elements[static_cast<size_t>(open)].data += text.substr(pos + 9, end - pos - 9);
            pos = end + 3;
        } else if (text.compare(pos, 2, L"<?") == 0) {
            size_t end = text.find(L"?>", pos + 2);
            if (end == std::wstring::npos)
                return false;
            pos = end + 2;
        } else if (text.compare(pos, 2, L"<!") == 0) {
            size_t end = text.find(L'>', pos + 2);  // a declaration such as DOCTYPE, without an internal subset
            if (end == std::wstring::npos || open != 0)
                return false;
            pos = end + 1;
        } else if (text.compare(pos, 2, L"</") == 0) {
            size_t start = pos + 2, end = start;
            while (end < size && IsNameChar(text[end]))
                ++end;
            std::wstring name = text.substr(start, end - start);
            while (end < size && IsSpace(text[end]))
                ++end;
            if (open == 0 || end >= size || text[end] != L'>' || name != m_elements[static_cast<size_t>(open)].name)
                return false;
            open = m_elements[static_cast<size_t>(open)].parent;
            pos = end + 1;
        } else {
            size_t start = pos + 1, end = start;
            while (end < size && IsNameChar(text[end]))
                ++end;
            if (end == start)
                return false;
            Element element;
            element.name = text.substr(start, end - start);
            element.parent = open;
            // Attributes: name = "value" or 'value', separated by white space.
            bool selfClosing = false;
            for (;;) {
                while (end < size && IsSpace(text[end]))
                    ++end;
                if (end >= size)
                    return false;
                if (text[end] == L'>') {
                    ++end;
                    break;
                }
                if (text.compare(end, 2, L"/>") == 0) {
                    selfClosing = true;
                    end += 2;
                    break;
                }
                size_t nameStart = end;
                while (end < size && IsNameChar(text[end]))
                    ++end;
                if (end == nameStart)
                    return false;
                std::wstring attribute = text.substr(nameStart, end - nameStart);
                while (end < size && IsSpace(text[end]))
                    ++end;
                if (end >= size || text[end] != L'=')
                    return false;
                ++end;
                while (end < size && IsSpace(text[end]))
                    ++end;
                if (end >= size || (text[end] != L'"' && text[end] != L'\''))
                    return false;
                wchar_t quote = text[end];
                size_t close = text.find(quote, end + 1);
                if (close == std::wstring::npos)
                    return false;
                std::wstring value = text.substr(end + 1, close - end - 1);
                if (value.find(L'<') != std::wstring::npos)
                    return false;
                element.attributes.emplace_back(attribute, DecodeText(value));
                end = close + 1;
            }
            int index = static_cast<int>(m_elements.size());
            Element& parent = m_elements[static_cast<size_t>(open)];
            if (parent.lastChild >= 0)
                m_elements[static_cast<size_t>(parent.lastChild)].next = index;
            else
                parent.firstChild = index;
            parent.lastChild = index;
            m_elements.push_back(element);
            anyElement = true;
            if (!selfClosing)
                open = index;
            pos = end;
        }
    }
    return flushText() && open == 0 && anyElement;
}

void CMarkup::ResetPos()
{
    m_parent = 0;
    m_current = -1;
}

BOOL CMarkup::FindElem(LPCWSTR name)
{
    int index = m_current >= 0 ? m_elements[static_cast<size_t>(m_current)].next
                               : m_elements[static_cast<size_t>(m_parent)].firstChild;
    for (; index >= 0; index = m_elements[static_cast<size_t>(index)].next) {
        if (!name || m_elements[static_cast<size_t>(index)].name == name) {
            m_current = index;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CMarkup::IntoElem()
{
    if (m_current < 0)
        return FALSE;
    m_parent = m_current;
    m_current = -1;
    return TRUE;
}

BOOL CMarkup::OutOfElem()
{
    if (m_parent == 0)
        return FALSE;
    m_current = m_parent;
    m_parent = m_elements[static_cast<size_t>(m_parent)].parent;
    return TRUE;
}

CString CMarkup::GetData() const
{
    if (m_current < 0)
        return CString();
    const Element& element = m_elements[static_cast<size_t>(m_current)];
    return element.firstChild >= 0 ? CString() : CString(element.data.c_str(), static_cast<int>(element.data.size()));
}

CString CMarkup::GetTagName() const
{
    return m_current < 0 ? CString() : CString(m_elements[static_cast<size_t>(m_current)].name.c_str());
}

CString CMarkup::GetAttrib(LPCWSTR name) const
{
    if (m_current < 0 || !name)
        return CString();
    for (const auto& attribute : m_elements[static_cast<size_t>(m_current)].attributes) {
        if (attribute.first == name)
            return CString(attribute.second.c_str(), static_cast<int>(attribute.second.size()));
    }
    return CString();
}
