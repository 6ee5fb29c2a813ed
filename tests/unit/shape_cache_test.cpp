#include "toolkit/drawing/shape_cache.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quill;

namespace {

// A 10 x 10 shape (400 bytes) told apart by its first geometry value.
TShapeKey Key(int Id, int Size = 10) {
    TShapeKey K;
    K.Width = K.Height = Size;
    K.Geometry[0] = Id;
    return K;
}

std::vector<std::uint32_t> Pixels(std::uint32_t Value, int Size = 10) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(Size) * Size, Value);
}

} // namespace

TEST(ShapeCache, FindsOnlyTheSameShapeAndCopiesItsPixels) {
    TShapeCache Cache;
    Cache.Store(Key(1), Pixels(0x80112233).data());
    std::vector<std::uint32_t> Out = Pixels(0);
    ASSERT_TRUE(Cache.Find(Key(1), Out.data()));
    EXPECT_EQ(Out, Pixels(0x80112233));

    TShapeKey Other = Key(1);
    Other.Fill.Present = true;
    Other.Fill.Color = 0xFF000000;
    TShapeKey Pen = Key(1);
    Pen.Outline.Width = 1.5f;
    TShapeKey Kind = Key(1);
    Kind.Kind = TShapeKind::Ellipse;
    for (const TShapeKey& K : {Key(2), Key(1, 11), Other, Pen, Kind})
        EXPECT_FALSE(Cache.Find(K, Out.data()));
    EXPECT_EQ(Cache.Hits(), 1);
    EXPECT_EQ(Cache.Misses(), 5);
}

TEST(ShapeCache, StaysWithinItsLimitDroppingTheLeastRecentlyUsed) {
    TShapeCache Cache(1600); // four 10 x 10 shapes
    for (int Id = 1; Id <= 4; ++Id)
        Cache.Store(Key(Id), Pixels(Id).data());
    std::vector<std::uint32_t> Out = Pixels(0);
    ASSERT_TRUE(Cache.Find(Key(1), Out.data())); // 2 is now the least recently used
    Cache.Store(Key(5), Pixels(5).data());
    EXPECT_EQ(Cache.Count(), 4u);
    EXPECT_EQ(Cache.Bytes(), 1600u);
    EXPECT_FALSE(Cache.Find(Key(2), Out.data()));
    for (int Id : {1, 3, 4, 5}) {
        ASSERT_TRUE(Cache.Find(Key(Id), Out.data())) << Id;
        EXPECT_EQ(Out[0], static_cast<std::uint32_t>(Id));
    }

    // Storing a shape again replaces it instead of keeping it twice.
    Cache.Store(Key(3), Pixels(33).data());
    EXPECT_EQ(Cache.Bytes(), 1600u);
    ASSERT_TRUE(Cache.Find(Key(3), Out.data()));
    EXPECT_EQ(Out[0], 33u);

    // A shape of more than a quarter of the limit is not kept, and would push out nothing.
    Cache.Store(Key(6, 11), Pixels(6, 11).data());
    EXPECT_EQ(Cache.Count(), 4u);
    Cache.SetLimit(800);
    EXPECT_LE(Cache.Bytes(), 800u);
    Cache.SetLimit(0);
    Cache.Store(Key(7), Pixels(7).data());
    EXPECT_EQ(Cache.Count(), 0u);
    EXPECT_EQ(Cache.Bytes(), 0u);
}
