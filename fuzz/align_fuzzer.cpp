// Child alignment and anchoring with arbitrary client areas, bounds, margins, constraints
// and parent sizes: no undefined behaviour, and aligned sizes never negative.
#include "fuzz/fuzz_input.h"
#include "platform/align.h"

#include <cstdlib>
#include <vector>

// One cursor over the input feeds two independent checks: AlignRects changes the items in place
// and its result is tested, while AnchorRect's result is dropped, so that call can fail only by
// crashing or under a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const platform::TRect Client = In.TakeRect<platform::TRect>();
    // Zero to seven items; a byte of 9 gives two.
    std::vector<platform::TAlignItem> Items(In.Take<std::uint8_t>() % 8);
    for (auto& Item : Items) {
        Item.Align = static_cast<platform::TAlign>(In.Take<std::uint8_t>() % 6);
        Item.Bounds = In.TakeRect<platform::TRect>();
        Item.AlignWithMargins = (In.Take<std::uint8_t>() & 1) != 0;
        // Braced lists evaluate left to right, so the input bytes map to these fields in a fixed
        // order.
        Item.Margins = {In.Take<int>(), In.Take<int>(), In.Take<int>(), In.Take<int>()};
        Item.Constraints = {In.Take<int>(), In.Take<int>(), In.Take<int>(), In.Take<int>()};
    }
    platform::AlignRects(Client, Items);
    // Items with alNone are exempt because their input bounds may already be inverted.
    for (const auto& Item : Items)
        if (Item.Align != platform::TAlign::alNone &&
            (static_cast<long long>(Item.Bounds.Right) < Item.Bounds.Left ||
             static_cast<long long>(Item.Bounds.Bottom) < Item.Bounds.Top))
            std::abort();
    const platform::TSize Old{In.Take<int>(), In.Take<int>()};
    const platform::TSize New{In.Take<int>(), In.Take<int>()};
    platform::AnchorRect(In.TakeRect<platform::TRect>(),
                         platform::TAnchors::FromBits(In.Take<std::uint8_t>() & 15), Old, New);
    return 0;
}
