// CMarkup: a small XML document read into memory, walked with a current position: FindElem looks among the
// elements of the current level after the current one, IntoElem makes the current element's children the level,
// GetData reads the current element's text. A missing file or one that is not well formed gives an empty document.
#pragma once

#include "classlib/String.h"

#include <string>
#include <utility>
#include <vector>

class CMarkup
{
public:
    CMarkup() { Clear(); }

    // Reads UTF-8 (with or without BOM) or UTF-16LE (with BOM); FALSE leaves the document empty.
    BOOL Load(LPCWSTR path);
    // Parses text; FALSE leaves the document empty.
    BOOL SetDoc(LPCWSTR text);
    BOOL IsWellFormed() const { return m_wellFormed; }

    // Back to the top level, before its first element.
    void ResetPos();
    // The next element of the current level named name (any element for null); it becomes current.
    BOOL FindElem(LPCWSTR name = nullptr);
    // The current element's children become the level, with no current element. FALSE without a current element.
    BOOL IntoElem();
    // Back to the level of the parent, which becomes current again. FALSE at the top level.
    BOOL OutOfElem();

    // The current element's text with entities decoded; empty when it has child elements or there is none.
    CString GetData() const;
    CString GetTagName() const;
    CString GetAttrib(LPCWSTR name) const;

private:
    struct Element
    {
        std::wstring name;
        std::vector<std::pair<std::wstring, std::wstring>> attributes;
        std::wstring data;
        int parent = -1;
        int firstChild = -1;
        int lastChild = -1;
        int next = -1;
    };

    void Clear();
    bool Parse(const std::wstring& text);

    std::vector<Element> m_elements;  // [0] is the document itself
    int m_parent = 0;
    int m_current = -1;
    BOOL m_wellFormed = FALSE;
};
