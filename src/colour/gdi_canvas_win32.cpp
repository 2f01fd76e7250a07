/*
 * Implements the picker's canvas with GDI. GdiImage turns an image's 24-bit bottom-up pixels into
 * a screen-compatible bitmap once, so later copies need no conversion. GdiCanvas fills, draws
 * lines and blits onto a device context that the caller owns, and puts back the background colour,
 * pen, current position and selections it changed. Blit uses a GdiImage's prepared bitmap when it
 * has one and otherwise makes a temporary bitmap for that single copy.
 */
#include "colour/gdi_canvas_win32.h"

#include "framework/CClientDC.h"
#include "framework/CCompatibleDC.h"
#include "framework/CPen.h"

#include <windows.h>

#include <type_traits>

// The header names the handles by forward-declared structs, so these must be the real handle types
// for the pointers to pass straight to GDI.
static_assert(std::is_same_v<HDC, HDC__*> && std::is_same_v<HBITMAP, HBITMAP__*>,
              "the handle types named in gdi_canvas.h are the window system's own");
// This lets FillRect, DrawLine and SystemColourOf pass packed colours to and from GDI without
// conversion.
static_assert(sizeof(COLORREF) == sizeof(PackedColour) &&
                  RGB(0x12, 0x34, 0x56) == MakePackedColour(0x12, 0x34, 0x56),
              "a packed colour is a COLORREF");

namespace {

// The header gives no stride, so GDI derives each row's length from the width alone. This is why
// MakeScreenBitmap rejects any other stride.
BITMAPINFO DibInfo(const DibView& pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = pixels.height; // positive: rows stored bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

HBITMAP MakeScreenBitmap(const DibView& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.bits == nullptr ||
        pixels.stride != DibStride(pixels.width)) {
        return nullptr;
    }
    // A client context of no window is the screen's, so the bitmap matches the display's format.
    CClientDC screen(nullptr);
    if (screen.GetSafeHdc() == nullptr) {
        return nullptr;
    }
    BITMAPINFO info = DibInfo(pixels);
    // CBM_INIT copies the pixels into the bitmap as it is made.
    return ::CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, pixels.bits, &info, DIB_RGB_COLORS);
}

} // namespace

bool GdiImage::Assign(const CanvasImage& source) {
    // The old bitmap is released first, so reassigning does not leak it. On failure the source is
    // still kept, but the handle is null.
    Release();
    source_ = &source;
    bitmap_ = MakeScreenBitmap(source.Pixels());
    return bitmap_ != nullptr;
}

void GdiImage::Release() {
    if (bitmap_ != nullptr) {
        // Held bare: the header that names the bitmap keeps <windows.h>, and so owners, out.
        ::DeleteObject(bitmap_);
        bitmap_ = nullptr;
    }
}

DibView GdiImage::Pixels() const {
    // With no source, the view has zero size, and Blit then draws nothing.
    return source_ != nullptr ? source_->Pixels() : DibView{0, 0, 0, nullptr};
}

void GdiCanvas::FillRect(const ClientRect& rect, PackedColour colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    // An opaque empty text fills its rectangle with the background colour without a brush.
    const RECT area{rect.left, rect.top, rect.right, rect.bottom};
    const COLORREF previous = ::SetBkColor(dc_, colour);
    ::ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    // CLR_INVALID means SetBkColor failed, so there is no previous colour to restore.
    if (previous != CLR_INVALID) {
        ::SetBkColor(dc_, previous);
    }
}

void GdiCanvas::DrawLine(ClientPoint from, ClientPoint to, PackedColour colour) {
    CPen pen(PS_SOLID, 1, colour);
    if (pen.GetSafeHandle() == nullptr) {
        return;
    }
    CDC dc(dc_);
    const HPEN previousPen = dc.SelectObject(&pen);
    // MoveTo returns the previous current position, which is restored after the line so the
    // context's position is unchanged.
    const CPoint previous = dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    dc.MoveTo(previous.x, previous.y);
    dc.SelectObject(previousPen);
}

void GdiCanvas::CopyImage(const CanvasImage& image, ClientPoint at) {
    const DibView pixels = image.Pixels();
    // The destination has the image's own size, so Blit takes the one-to-one BitBlt path.
    Blit(image, {at.x, at.y, at.x + pixels.width, at.y + pixels.height});
}

void GdiCanvas::StretchImage(const CanvasImage& image, const ClientRect& destination) {
    Blit(image, destination);
}

void GdiCanvas::Blit(const CanvasImage& image, const ClientRect& destination) {
    const DibView pixels = image.Pixels();
    if (destination.Width() <= 0 || destination.Height() <= 0 || pixels.width <= 0 ||
        pixels.height <= 0) {
        return;
    }
    GdiImage temporary;
    HBITMAP bitmap = nullptr;
    // Only a GdiImage carries a prepared bitmap. One whose Assign failed has a null handle and
    // falls through to the temporary.
    if (const auto* prepared = dynamic_cast<const GdiImage*>(&image)) {
        bitmap = prepared->Handle();
    }
    if (bitmap == nullptr && temporary.Assign(image)) {
        bitmap = temporary.Handle();
    }
    if (bitmap == nullptr) {
        return;
    }
    // The memory context deselects the bitmap as it ends, before the temporary one is deleted.
    CDC target(dc_);
    CCompatibleDC source(&target);
    // If the bitmap cannot be selected into the memory context, nothing is drawn.
    if (source.GetSafeHdc() == nullptr || source.SelectObject(bitmap) == nullptr) {
        return;
    }
    // Equal sizes copy pixel for pixel; otherwise the whole source is stretched onto the
    // destination.
    if (destination.Width() == pixels.width && destination.Height() == pixels.height) {
        target.BitBlt(destination.left, destination.top, pixels.width, pixels.height, &source, 0, 0,
                      SRCCOPY);
    } else {
        target.StretchBlt(destination.left, destination.top, destination.Width(),
                          destination.Height(), &source, 0, 0, pixels.width, pixels.height,
                          SRCCOPY);
    }
}

PackedColour GdiCanvas::SystemColourOf(SystemColour which) const {
    // Button face is the default for any value outside the three named cases.
    int index = COLOR_BTNFACE;
    switch (which) {
    case SystemColour::ButtonFace:
        index = COLOR_BTNFACE;
        break;
    case SystemColour::ButtonShadow:
        index = COLOR_BTNSHADOW;
        break;
    case SystemColour::ButtonHighlight:
        index = COLOR_BTNHIGHLIGHT;
        break;
    }
    // The top byte is masked off so the result is a plain red, green and blue packed colour.
    return ::GetSysColor(index) & 0xFFFFFF;
}
