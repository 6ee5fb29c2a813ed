#include "toolkit/forms/smoke.h"

#include "platform/graphics_objects.h"
#include "platform/message_params.h"
#include "syslib/win_handles.h"
#include "toolkit/drawing/graphics.h"

#include <algorithm>

namespace quill {

using platform::TMessage;

FXSmoke::FXSmoke(platform::TComponent* AOwner) : platform::TCustomControl(AOwner) {
    SetVisible(false);
    SetColor(0);
    SetTabStop(false);
}

bool FXSmoke::CanFocus() const {
    return GetVisible() && platform::TCustomControl::CanFocus();
}

void FXSmoke::SetAlphaBlendValue(int Value) {
    Value = std::clamp(Value, 0, 255);
    if (Value == FAlpha)
        return;
    FAlpha = Value;
    if (HandleAllocated() && GetVisible()) {
        InvalidateRect(Handle(), nullptr, FALSE);
        UpdateWindow(Handle());
    }
}

void FXSmoke::CoverParent() {
    platform::TWinControl* Parent = GetParent();
    if (!Parent)
        return;
    const platform::TRect Client = Parent->GetClientRect();
    SetBounds(0, 0, Client.Width(), Client.Height());
    if (HandleAllocated())
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FXSmoke::CaptureParent() {
    platform::TWinControl* Parent = GetParent();
    if (!Parent)
        return;
    const platform::TRect Client = Parent->GetClientRect();
    FPicture.SetSize(std::max(1, Client.Width()), std::max(1, Client.Height()));
    HDC Target = FPicture.GetCanvas().GetHandle();
    HWND Window = Parent->HandleAllocated() ? Parent->Handle() : nullptr;
    if (Window && IsWindowVisible(Window) && !IsIconic(Window)) {
        // The window's own surface, children included, as it is on the screen now.
        tesk::TClientDc Source(Window);
        BitBlt(Target, 0, 0, Client.Width(), Client.Height(), Source.Dc(), 0, 0, SRCCOPY);
        return;
    }
    FillSolid(Target, {0, 0, Client.Width(), Client.Height()}, Parent->GetColor());
}

void FXSmoke::Paint(HDC DC) {
    const int W = GetWidth(), H = GetHeight();
    if (W <= 0 || H <= 0)
        return;
    platform::TBitmap Frame(W, H);
    HDC F = Frame.GetCanvas().GetHandle();
    RECT All{0, 0, W, H};
    FillRect(F, &All, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    BitBlt(F, 0, 0, std::min(W, FPicture.GetWidth()), std::min(H, FPicture.GetHeight()),
           FPicture.GetCanvas().GetHandle(), 0, 0, SRCCOPY);
    if (FAlpha > 0) {
        platform::TBitmap Black(1, 1);
        SetPixel(Black.GetCanvas().GetHandle(), 0, 0, RGB(0, 0, 0));
        BLENDFUNCTION Blend{AC_SRC_OVER, 0, static_cast<BYTE>(FAlpha), 0};
        AlphaBlend(F, 0, 0, W, H, Black.GetCanvas().GetHandle(), 0, 0, 1, 1, Blend);
    }
    BitBlt(DC, 0, 0, W, H, F, 0, 0, SRCCOPY);
}

void FXSmoke::WMEraseBkgnd(TMessage& m) {
    m.Result = 1;
}

void FXSmoke::WMSetCursor(TMessage& m) {
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    m.Result = TRUE;
}

void FXSmoke::WndProc(TMessage& m) {
    using C = FXSmoke;
    static constexpr platform::TMessageRoute<void (C::*)(TMessage&)> Routes[] = {
        {WM_ERASEBKGND, &C::WMEraseBkgnd},
        {WM_SETCURSOR, &C::WMSetCursor},
    };
    if (!platform::RouteMessage(*this, Routes, m))
        platform::TCustomControl::WndProc(m);
}

} // namespace quill
