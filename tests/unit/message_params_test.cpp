#include "platform/message_params.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace platform;

namespace {

std::intptr_t Pack(int Low, int High) {
    return static_cast<std::intptr_t>(static_cast<std::uint32_t>(Low & 0xFFFF) |
                                      static_cast<std::uint32_t>(High & 0xFFFF) << 16);
}

TEST(MessageParams, PointsAreSignedSoScreensLeftOrAboveThePrimaryOneWork) {
    struct Case {
        int X, Y;
    } Cases[] = {{0, 0}, {100, 200}, {-1, -1}, {-1920, 40}, {30, -1080}, {32767, -32768}};
    for (const Case& C : Cases)
        EXPECT_EQ(PointOf(Pack(C.X, C.Y)), (TPoint{C.X, C.Y})) << C.X << "," << C.Y;
    // Bits above the low 32 (a 64-bit LPARAM sign-extended) do not leak into the point.
    EXPECT_EQ(PointOf(static_cast<std::intptr_t>(-1)), (TPoint{-1, -1}));
}

TEST(MessageParams, SizesAreUnsignedAndPackBackUnchanged) {
    const TPackedSize Wide = PackedSizeOf(Pack(40000, 65535));
    EXPECT_EQ(Wide.Width, 40000);
    EXPECT_EQ(Wide.Height, 65535);
    for (const TPackedSize Size : {TPackedSize{0, 0}, TPackedSize{1280, 720}, Wide}) {
        const TPackedSize Back = PackedSizeOf(PackSize(Size));
        EXPECT_EQ(Back.Width, Size.Width);
        EXPECT_EQ(Back.Height, Size.Height);
    }
}

TEST(MessageParams, KeysCommandsAndActivation) {
    // A repeat sets bit 30; the repeat count (low half) and the scan code do not count.
    EXPECT_FALSE(IsKeyRepeat(0x001C0001));
    EXPECT_TRUE(IsKeyRepeat(0x401C0001));
    EXPECT_TRUE(IsKeyRepeat(static_cast<std::intptr_t>(0xC01C0001u))); // key-up of a held key
    EXPECT_FALSE(IsKeyRepeat(0x3FFFFFFF));

    EXPECT_EQ(KeyOf(0x0D), 0x0D);
    EXPECT_EQ(CharOf(0x0020), L' ');
    // The system's low four bits of a command (how it was chosen) are not the command.
    EXPECT_EQ(SysCommandOf(0xF100 | 0x0003), 0xF100u);
    EXPECT_EQ(SysCommandOf(0xF060), 0xF060u);

    EXPECT_FALSE(IsActivation(0));          // inactive
    EXPECT_TRUE(IsActivation(1));           // active
    EXPECT_TRUE(IsActivation(2));           // click-active
    EXPECT_FALSE(IsActivation(0x00010000)); // inactive while minimised (high half set)
    EXPECT_TRUE(IsActivation(0x00010001));
}

} // namespace
