/*
 * Gives every dialog button a bit of its own and combines buttons in a small constexpr value
 * class, so a set of buttons can be built with | and tested at compile time.
 */
#pragma once
// Buttons and results of modal message dialogs.

namespace platform {

enum class TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};

class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(TMsgDlgBtn button) : FBits(static_cast<unsigned>(button)) {}
    constexpr TMsgDlgButtons operator|(TMsgDlgButtons other) const {
        return TMsgDlgButtons(FBits | other.FBits);
    }
    constexpr bool Contains(TMsgDlgBtn button) const {
        // For mbYes | mbCancel the bits are 1 | 8 = 9; mbCancel gives 9 & 8, not zero, and mbNo
        // gives 9 & 2 = 0.
        return (FBits & static_cast<unsigned>(button)) != 0;
    }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    constexpr explicit TMsgDlgButtons(unsigned bits) : FBits(bits) {}
    unsigned FBits = 0;
};

// Two plain enumerators do not reach the member operator, which needs a TMsgDlgButtons on its
// left.
constexpr TMsgDlgButtons operator|(TMsgDlgBtn a, TMsgDlgBtn b) {
    return TMsgDlgButtons(a) | TMsgDlgButtons(b);
}

enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

} // namespace platform
