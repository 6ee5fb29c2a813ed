#pragma once
// How window messages pack their parameters, unpacked in one place, and the tables that give
// each message its handler. Plain integers, OS-free: WPARAM is an unsigned and LPARAM a signed
// pointer-sized integer.

#include "platform/types.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// A point packed as two signed 16-bit halves (mouse messages, the hit test). Screens left of
// or above the primary one have negative coordinates.
constexpr TPoint PointOf(std::intptr_t LParam) {
    return {static_cast<std::int16_t>(LParam & 0xFFFF),
            static_cast<std::int16_t>((LParam >> 16) & 0xFFFF)};
}

// The client size of WM_SIZE: two unsigned 16-bit halves.
struct TPackedSize {
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
};
constexpr TPackedSize PackedSizeOf(std::intptr_t LParam) {
    return {static_cast<std::uint16_t>(LParam & 0xFFFF),
            static_cast<std::uint16_t>((LParam >> 16) & 0xFFFF)};
}
constexpr std::intptr_t PackSize(TPackedSize Size) {
    return static_cast<std::intptr_t>(std::uint32_t{Size.Width} | std::uint32_t{Size.Height} << 16);
}

// The virtual key of a key message.
constexpr std::uint16_t KeyOf(std::uintptr_t WParam) {
    return static_cast<std::uint16_t>(WParam);
}
// The UTF-16 unit of a character message.
constexpr wchar_t CharOf(std::uintptr_t WParam) {
    return static_cast<wchar_t>(WParam & 0xFFFF);
}
// A key message sent again because the key is held down (its previous state bit, 30).
constexpr bool IsKeyRepeat(std::intptr_t LParam) {
    return ((LParam >> 30) & 1) != 0;
}

// The command of WM_SYSCOMMAND; the system uses its low four bits itself.
constexpr unsigned SysCommandOf(std::uintptr_t WParam) {
    return static_cast<unsigned>(WParam & 0xFFF0);
}
// WM_ACTIVATE: the low half is 0 (WA_INACTIVE) when the window loses the activation.
constexpr bool IsActivation(std::uintptr_t WParam) {
    return (WParam & 0xFFFF) != 0;
}

// The structure a message's LParam points to.
template <class T>
T* PointeeOf(std::intptr_t LParam) {
    return reinterpret_cast<T*>(LParam);
}

// One entry of a class's table of message handlers.
template <class Handler>
struct TMessageRoute {
    unsigned Msg;
    Handler Handle;
};

// The handler Routes give Msg, or null.
template <class Handler, std::size_t N>
constexpr Handler RouteFor(const TMessageRoute<Handler> (&Routes)[N], unsigned Msg) {
    for (const auto& Route : Routes)
        if (Route.Msg == Msg)
            return Route.Handle;
    return nullptr;
}

// Runs the handler Routes give the message on Self; false when there is none, so that the
// caller passes the message to its base.
template <class C, class M, std::size_t N>
bool RouteMessage(C& Self, const TMessageRoute<void (C::*)(M&)> (&Routes)[N], M& Message) {
    if (auto Handler = RouteFor(Routes, Message.Msg)) {
        (Self.*Handler)(Message);
        return true;
    }
    return false;
}

} // namespace platform
