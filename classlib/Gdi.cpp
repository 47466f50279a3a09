// GDI object wrappers.
#include "classlib/Gdi.h"

#include "classlib/Dc.h"
#include "classlib/ModuleState.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNCREATE(CPen, CGdiObject)
IMPLEMENT_DYNCREATE(CBrush, CGdiObject)
IMPLEMENT_DYNCREATE(CFont, CGdiObject)
IMPLEMENT_DYNCREATE(CBitmap, CGdiObject)
IMPLEMENT_DYNCREATE(CRgn, CGdiObject)

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    return ::DeleteObject(Detach());
}

template <class T>
T* CGdiObject::TemporaryOf(HGDIOBJ object)
{
    if (!object)
        return nullptr;
    T* wrapper = new T;
    wrapper->m_hObject = object;
    AfxAddTemporaryObject(wrapper, [](CObject* o) {
        T* t = static_cast<T*>(o);
        t->m_hObject = nullptr;
        delete t;
    });
    return wrapper;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    return TemporaryOf<CGdiObject>(object);
}
CPen* CPen::FromHandle(HPEN pen)
{
    return TemporaryOf<CPen>(pen);
}
CBrush* CBrush::FromHandle(HBRUSH brush)
{
    return TemporaryOf<CBrush>(brush);
}
CFont* CFont::FromHandle(HFONT font)
{
    return TemporaryOf<CFont>(font);
}
CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return TemporaryOf<CBitmap>(bitmap);
}
CRgn* CRgn::FromHandle(HRGN region)
{
    return TemporaryOf<CRgn>(region);
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    return bitmap && Attach(::CreatePatternBrush(*bitmap));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCWSTR faceName)
{
    return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc)
{
    HDC hdc = dc ? dc->m_hDC : ::GetDC(nullptr);
    LOGFONTW font = {};
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfHeight = -MulDiv(pointSize, ::GetDeviceCaps(hdc, LOGPIXELSY), 720);
    if (faceName)
        lstrcpynW(font.lfFaceName, faceName, LF_FACESIZE);
    if (!dc)
        ::ReleaseDC(nullptr, hdc);
    return CreateFontIndirect(&font);
}

BOOL CBitmap::LoadBitmap(UINT resourceId)
{
    return LoadBitmap(MAKEINTRESOURCEW(resourceId));
}

BOOL CBitmap::LoadBitmap(LPCWSTR resourceName)
{
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), resourceName));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return dc && Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}
