/*
 * Numbers the buttons by position from 0, so that a TSet holds them as elements rather than as
 * ready-made bit masks.
 */
#pragma once
// Buttons and results of modal message dialogs.

#include "syslib/set.h"

namespace platform {

enum class TMsgDlgBtn : unsigned {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose,
};
using TMsgDlgButtons = tesk::TSet<TMsgDlgBtn>;

// mrNone is zero, the value that means no answer yet.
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
