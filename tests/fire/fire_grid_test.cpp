// The fire grid: index arithmetic, the point look-up, ignition, cooling, the
// on-fire test, the end of initialisation and the edge tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <tuple>

#include "fire/fire_grid.h"
#include "foundation/inspector_attributes.h"
#include "tests/fire/fire_test_grids.h"

namespace {

using fire_test::MakeGrid;
using tev::TevGridInfo;
using tev::Vector3;

TEST(FireGrid, NewRecordIsEmpty) {
    TevGridInfo g;
    EXPECT_EQ(g.XLength(), 0);
    EXPECT_EQ(g.CellCount(), 0u);
    EXPECT_TRUE(g.HitPoint().empty());
    EXPECT_TRUE(g.FlammableIndexes().empty());
    EXPECT_TRUE(g.MeshToNodeMapping().empty());
    EXPECT_EQ(g.CellSize().x, 0.0f);
    // Both values matter elsewhere: 50 is the hit point of an intact cell and the cap for cooling,
    // and smoke has to exceed 1 before a cell puffs.
    EXPECT_EQ(TevGridInfo::HitPointTreshold, 50);
    EXPECT_EQ(TevGridInfo::SmokeEmitTreshold, 1.0f);
}

TEST(FireGrid, IndexDecompositionRoundTripsOverEveryCell) {
    TevGridInfo g;
    g.InitializeDimensions(4, 3, 5);
    ASSERT_EQ(g.HitPoint().size(), 60u);
    // x runs fastest, then y, then z: 3 + 4 * (2 + 3 * 4) = 59, the last of the 60 cells.
    EXPECT_EQ(g.IndexOf(3, 2, 4), 59);
    struct Case {
        int index, x, y, z;
    };
    // The cases step along one axis at a time: 4 is one row of x, 12 is one layer of 4 * 3, and 17
    // = 1 + 4 * (1 + 3 * 1) uses all three.
    for (const Case& c : {Case{59, 3, 2, 4}, Case{0, 0, 0, 0}, Case{3, 3, 0, 0}, Case{4, 0, 1, 0}, Case{12, 0, 0, 1},
                          Case{17, 1, 1, 1}}) {
        int x, y, z;
        g.GetDimensionIndexes(c.index, x, y, z);
        EXPECT_EQ(std::tie(x, y, z), std::tie(c.x, c.y, c.z)) << c.index;
    }
    for (int i = 0; i < 60; ++i) {
        int x, y, z;
        g.GetDimensionIndexes(i, x, y, z);
        EXPECT_EQ(g.IndexOf(x, y, z), i);
    }
    // From cell (1, 1, 1) the offset leads to (2, 0, 2), which is index 26. The offsets are
    // combined linearly, so a caller must stay inside the grid on each axis itself.
    EXPECT_EQ(g.GetNeighbourIndex(17, 1, -1, 1), 17 + 1 + 4 * (-1 + 3));
}

TEST(FireGrid, PointLookUpRoundsHalfToEvenAndClampsFromAboveOnly) {
    TevGridInfo g = MakeGrid(6, 6, 6);
    g.SetCellSize({0.5f, 0.5f, 0.5f});
    struct Case {
        float x;
        int column;
    };
    // With cells of 0.5, 0.25 becomes 0.5 and rounds to 0, 0.75 becomes 1.5 and rounds to 2, and
    // 1.25 becomes 2.5 and also rounds to 2. 100 is clamped to the last column, 5, whereas -0.75
    // gives -1.5 and stays at -2, so callers must expect negative columns.
    for (const Case& c :
         {Case{0.25f, 0}, Case{0.75f, 2}, Case{0.5f, 1}, Case{1.25f, 2}, Case{100.0f, 5}, Case{-0.75f, -2}}) {
        int x, y, z;
        g.GetGridCellOfLocalPosition({c.x, 0.0f, 0.0f}, x, y, z);
        EXPECT_EQ(x, c.column) << c.x;
    }
    // Values that no 32-bit index can hold are reported by an exception. Converting them would be
    // undefined in C++.
    EXPECT_THROW(g.GetGridIndexOfLocalPosition({std::nanf(""), 0, 0}), std::overflow_error);
    EXPECT_THROW(g.GetGridIndexOfLocalPosition({0, 1e10f, 0}), std::overflow_error);
    EXPECT_THROW(g.FireLocalPosition({std::nanf(""), 0, 0}, 1), std::overflow_error);
}

TEST(FireGrid, IgnitionBoxIsClippedOnEverySideAndBurnsFlammableCellsOnly) {
    struct Case {
        int x, circle;
        int firstBurnt, lastBurnt;
    };
    // Around 7 with circle 1 the box is 6 to 8 and is cut to 6 to 7; around 6 with circle 3 it is
    // 3 to 9 and is cut to 3 to 7. Circle 0 lights the centre cell alone.
    for (const Case& c : {Case{7, 1, 6, 7}, Case{6, 3, 3, 7}, Case{0, 1, 0, 1}, Case{4, 0, 4, 4}}) {
        TevGridInfo g = MakeGrid(8, 3, 3, /*allFlammable=*/true);
        g.FireLocalPosition({static_cast<float>(c.x), 1.0f, 1.0f}, c.circle);
        for (int x = 0; x < 8; ++x) {
            const bool burnt = x >= c.firstBurnt && x <= c.lastBurnt;
            EXPECT_EQ(g.HitPoint()[g.IndexOf(x, 1, 1)], burnt ? -25.0f : 50.0f) << c.x << " " << x;
        }
        // Nothing on the next row beyond the box along y (circle <= 1 reaches y 0..2 only).
        int burning = 0;
        for (float hp : g.HitPoint()) burning += hp < 0;
        // y and z have just three cells around the centre 1, so a circle above 1 gains nothing
        // there. Circle 3 at x 6 therefore burns 5 * 3 * 3 = 45 cells, and circle 0 burns one.
        const int side = std::min(c.circle, 1) * 2 + 1;
        EXPECT_EQ(burning, (c.lastBurnt - c.firstBurnt + 1) * side * side) << c.x;
    }
    // An air cell in the box stays intact and the fire can count as out.
    TevGridInfo g = MakeGrid(3, 3, 3, true);
    // The air cell is the very centre of the ignition, so the fire has to test each cell of the
    // box and not just the one it was aimed at.
    g.SetFlammable(1, 1, 1, false);
    g.FireLocalPosition({1, 1, 1}, 1);
    EXPECT_EQ(g.HitPoint()[g.IndexOf(1, 1, 1)], 50.0f);
    EXPECT_EQ(g.HitPoint()[g.IndexOf(0, 1, 1)], -25.0f);
}

TEST(FireGrid, BelowTheGridIgnitionIsIgnoredAndCoolingReachesWhatItsBoxReaches) {
    // (-1, 1, 1) would alias to the last column of the row below, (3, 0, 1),
    // through the linear index; per axis it is one cell outside.
    struct Case {
        Vector3 point;
        int x, y, z;  // its axis indexes
    };
    // One case for each axis, one that reaches -1 by rounding -0.6, one outside on two axes, and
    // one so far off that its box misses the grid altogether.
    for (const Case& c : {Case{{-1, 1, 1}, -1, 1, 1}, Case{{1, -1, 1}, 1, -1, 1}, Case{{1, 1, -1}, 1, 1, -1},
                          Case{{-0.6f, 1, 1}, -1, 1, 1}, Case{{-2, -2, 1}, -2, -2, 1}, Case{{-9, 1, 1}, -9, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z);
        TevGridInfo g = MakeGrid(4, 4, 4, true);
        g.FireLocalPosition(c.point, 1);
        for (float hp : g.HitPoint()) ASSERT_EQ(hp, 50.0f) << "ignition below the grid is ignored";
        // Starting from 0 makes each hit point equal to the gain it received.
        g.SetHitPoint(std::vector<float>(64, 0.0f));
        g.CoolWorldPosition(c.point, 10.0f, 2);
        // Every cell within two of the point on each axis gains by its true
        // distance; no other cell changes.
        for (int i = 0; i < 64; ++i) {
            int x, y, z;
            g.GetDimensionIndexes(i, x, y, z);
            const int dx = x - c.x, dy = y - c.y, dz = z - c.z;
            float want = 0.0f;
            // The range limits each axis separately, so the reach is a box, while the strength
            // falls with the straight distance over twice the range. For the range of 2, a cell
            // one step away gets 10 - (1 / 4) * 10 = 7.5.
            if (std::abs(dx) <= 2 && std::abs(dy) <= 2 && std::abs(dz) <= 2)
                want = 10.0f - (std::sqrt(static_cast<float>(dx * dx + dy * dy + dz * dz)) / 4.0f) * 10.0f;
            EXPECT_FLOAT_EQ(g.HitPoint()[i], want) << x << " " << y << " " << z;
        }
    }
    TevGridInfo g = MakeGrid(4, 4, 4, true);
    g.SetHitPoint(std::vector<float>(64, 0.0f));
    g.CoolWorldPosition({-1, 1, 1}, 10.0f, 2);
    EXPECT_FLOAT_EQ(g.HitPoint()[g.IndexOf(0, 1, 1)], 7.5f) << "the nearest cell, one step away";
    // Taken as a linear index, (-1, 1, 1) is -1 + 4 * (1 + 4 * 1) = 19, the index of (3, 0, 1).
    // This cell must stay at 0.
    EXPECT_EQ(g.HitPoint()[g.IndexOf(3, 0, 1)], 0.0f) << "nothing aliases to the row below";
    // Above the grid the look-up clamps to the last cell, which cools fully.
    g.SetHitPoint(std::vector<float>(64, 0.0f));
    g.CoolWorldPosition({9, 1, 1}, 10.0f, 2);
    EXPECT_EQ(g.HitPoint()[g.IndexOf(3, 1, 1)], 10.0f);
    // A point so far below that its axis index is the lowest int cools and
    // ignites nothing and tests no cell (no offset may overflow).
    g.SetHitPoint(std::vector<float>(64, -1.0f));
    g.CoolWorldPosition({-2.0e9f, 1, 1}, 10.0f, 7);
    g.FireLocalPosition({-2.0e9f, 1, 1}, 1);
    for (float hp : g.HitPoint()) EXPECT_EQ(hp, -1.0f);
    EXPECT_FALSE(g.CheckLocalPositionIsOnFire({-2.0e9f, 1, 1}, 1));
    // On its own the axis index still fits, but the linear index is 4 * 4 times as large, about
    // -3.2e10. The calls above work per axis and don't need it, so they don't throw.
    EXPECT_THROW(g.GetGridIndexOfLocalPosition({1, 1, -2.0e9f}), std::overflow_error)
        << "the index of its cell would leave 32 bits";
}

TEST(FireGrid, CoolingFallsOffWithDistanceAndCapsAt50) {
    TevGridInfo g = MakeGrid(16, 16, 16, true);
    g.SetHitPoint(std::vector<float>(g.CellCount(), -25.0f));
    // The centre gets the full 50 and goes from -25 to 25. With range 7 the box covers 1 to 15 on
    // each axis, so cell 0 is left out.
    g.CoolWorldPosition({8, 8, 8}, 50.0f, 7);
    EXPECT_EQ(g.HitPoint()[g.IndexOf(8, 8, 8)], 25.0f);
    // Seven steps on each axis give a distance of sqrt(147), about 12.12. Over 14 that takes away
    // 87 percent, so the corner still gains about 6.7.
    const float corner = -25.0f + 50.0f - (std::sqrt(147.0f) / 14.0f) * 50.0f;
    EXPECT_FLOAT_EQ(g.HitPoint()[g.IndexOf(15, 15, 15)], corner);
    EXPECT_FLOAT_EQ(g.HitPoint()[g.IndexOf(9, 8, 8)], -25.0f + 50.0f - (1.0f / 14.0f) * 50.0f);
    EXPECT_EQ(g.HitPoint()[g.IndexOf(0, 8, 8)], -25.0f);  // beyond the range

    TevGridInfo h = MakeGrid(3, 3, 3, true);
    h.SetHitPoint(std::vector<float>(27, 49.0f));
    // 49 + 5 would be 54; the result is held at 50, the value of an intact cell.
    h.CoolWorldPosition({1, 1, 1}, 5.0f, 1);
    EXPECT_EQ(h.HitPoint()[h.IndexOf(1, 1, 1)], 50.0f);

    // A corner cools its own corner of the grid only: nothing wraps round.
    TevGridInfo c = MakeGrid(10, 10, 10, true);
    c.SetHitPoint(std::vector<float>(1000, 0.0f));
    c.CoolWorldPosition({0, 0, 0}, 10.0f, 7);
    for (int i = 0; i < 1000; ++i) {
        int x, y, z;
        c.GetDimensionIndexes(i, x, y, z);
        // Even the farthest corner of the box keeps about 13 percent of the strength, so a gain
        // above 0 marks exactly the cells inside the box. A write that wrapped into the next row
        // would break the equality.
        EXPECT_EQ(c.HitPoint()[i] > 0.0f, x <= 7 && y <= 7 && z <= 7) << i;
    }
    EXPECT_NEAR(c.HitPoint()[c.IndexOf(1, 1, 1)], 10.0f * (1.0f - std::sqrt(3.0f) / 14.0f), 1e-5f);

    // A range of 0 or less does nothing (it would divide 0 by 0).
    for (int range : {0, -3}) {
        TevGridInfo r = MakeGrid(3, 3, 3, true);
        r.SetHitPoint(std::vector<float>(27, -25.0f));
        r.CoolWorldPosition({1, 1, 1}, 50.0f, range);
        for (float hp : r.HitPoint()) EXPECT_EQ(hp, -25.0f);
    }
}

TEST(FireGrid, OnFireTestLooksAtTheClipped3x3x3BoxWhateverTheRadius) {
    TevGridInfo g = MakeGrid(6, 6, 6, true);
    g.SetHitPointAt(g.IndexOf(3, 3, 3), -1.0f);
    struct Case {
        Vector3 p;
        int radius;
        bool onFire;
    };
    // The burning cell counts from one step away, diagonals included. (1, 3, 3) is two steps away
    // and stays false even with radius 10, and radius 0 still finds the cell itself.
    for (const Case& c : {Case{{2, 2, 2}, 1, true}, Case{{4, 4, 4}, 1, true}, Case{{1, 3, 3}, 1, false},
                          Case{{1, 3, 3}, 10, false}, Case{{5, 5, 5}, 10, false}, Case{{3, 3, 3}, 0, true}}) {
        EXPECT_EQ(g.CheckLocalPositionIsOnFire(c.p, c.radius), c.onFire) << c.p.x << "," << c.radius;
    }
    // Exactly 0 isn't on fire; the hit point must be below it.
    g.SetHitPointAt(g.IndexOf(3, 3, 3), 0.0f);
    EXPECT_FALSE(g.CheckLocalPositionIsOnFire({3, 3, 3}, 1));
    // In the corner most of the box lies outside the grid, and clipping must still leave the
    // corner cell itself to be tested.
    g.SetHitPointAt(g.IndexOf(0, 0, 0), -5.0f);
    EXPECT_TRUE(g.CheckLocalPositionIsOnFire({0, 0, 0}, 1));
}

TEST(FireGrid, EndInitializationDerivesTheListsAndLeavesTheBottomLayerClosed) {
    TevGridInfo g;
    g.InitializeDimensions(3, 3, 3);
    // The cells are marked out of index order, and the derived list must still come out ascending:
    // 3, 10, 26.
    g.SetFlammable(1, 0, 1, true);
    g.SetFlammable(2, 2, 2, true);
    g.SetFlammable(0, 1, 0, true);
    // Set before the end of initialisation, which fills in 50 just for flammable cells still at 0,
    // so this value must survive.
    g.SetHitPointAt(g.IndexOf(2, 2, 2), 7.0f);
    g.EndInitialization();
    EXPECT_EQ(g.FlammableIndexes(), (std::vector<int>{g.IndexOf(0, 1, 0), g.IndexOf(1, 0, 1), g.IndexOf(2, 2, 2)}));
    EXPECT_TRUE(g.FlammableIndexesHashSet().Contains(g.IndexOf(1, 0, 1)));
    EXPECT_FALSE(g.FlammableIndexesHashSet().Contains(0));
    EXPECT_EQ(g.HitPoint()[g.IndexOf(1, 0, 1)], 50.0f);  // was 0
    EXPECT_EQ(g.HitPoint()[g.IndexOf(2, 2, 2)], 7.0f);   // kept
    EXPECT_EQ(g.HitPoint()[0], 0.0f);                    // not flammable
    std::vector<int> expected;
    // Of the 27 cells two are left out: the centre of the grid and the inner cell of the bottom
    // layer. So fire under the object isn't treated as being at an open border, while the bottom
    // layer's outer ring is.
    for (int i = 0; i < 27; ++i)
        if (i != g.IndexOf(1, 0, 1) && i != g.IndexOf(1, 1, 1)) expected.push_back(i);
    EXPECT_EQ(g.BorderIndexes(), expected);
    EXPECT_EQ(g.BorderEmit(), std::vector<std::uint8_t>(27, 0));
    EXPECT_EQ(g.MeshBurnAmount().size(), 3u);
}

TEST(FireGrid, EdgeTestsSelectExactlyTheTwelveEdges) {
    // The sizes include axes of length 1, where a cell is at both ends at once but counts as one
    // end. In 5x1x1 each cell is therefore an edge, as in 2x2x2, where all eight are corners.
    for (auto [xl, yl, zl] : {std::tuple{3, 3, 3}, std::tuple{4, 2, 5}, std::tuple{1, 3, 4}, std::tuple{5, 1, 1},
                              std::tuple{2, 2, 2}, std::tuple{6, 4, 3}}) {
        TevGridInfo g;
        g.InitializeDimensions(xl, yl, zl);
        for (int i = 0; i < static_cast<int>(g.CellCount()); ++i) {
            int x, y, z;
            g.GetDimensionIndexes(i, x, y, z);
            // A cell is on an edge when it is at an end on two axes or more. In 3x3x3 that gives
            // 12 edge middles and 8 corners, 20 cells of 27.
            const int ends = (x == 0 || x == xl - 1) + (y == 0 || y == yl - 1) + (z == 0 || z == zl - 1);
            const bool edge = g.CheckEdgeXAxis(i, x) || g.CheckEdgeYAxis(i, y) || g.CheckEdgeZAxis(i, z, y);
            EXPECT_EQ(edge, ends >= 2) << xl << "x" << yl << "x" << zl << " cell " << i;
        }
    }
}

TEST(FireGrid, PositionsAndInsideTest) {
    TevGridInfo g = MakeGrid(4, 2, 2, true);
    g.SetMins({1, 2, 3});
    g.SetMaxs({5, 4, 5});
    g.SetMaxsMinsDif({4, 2, 2});
    // Differs on purpose from the extent divided by the cell count, which is 1 on each axis, so
    // the position check shows that the cell size isn't used for placing cells.
    g.SetCellSize({1.1f, 1.2f, 1.3f});
    g.SetReferencePoint({10, 0, 0});
    // The position is the minimum plus the extent times index over length: 1 + 4 * 3 / 4 = 4 for x
    // and 2 + 2 * 1 / 2 = 3 for y.
    const Vector3 at = g.GetPositionAt(g.IndexOf(3, 1, 1));
    EXPECT_EQ(at.x, 1.0f + (4.0f * 3.0f) / 4.0f);
    EXPECT_EQ(at.y, 2.0f + (2.0f * 1.0f) / 2.0f);
    // The offset is random, so the bounds are tried on many draws: from 0 up to one cell size,
    // measured from the cell's cached position.
    for (int k = 0; k < 50; ++k) {
        const Vector3 r = g.GetCachedRandomPositionAt(5);
        const Vector3 base = g.GetCachedPositionAt(5);
        EXPECT_GE(r.x - base.x, 0.0f);
        EXPECT_LE(r.x - base.x, 1.1f + 1e-6f);
        EXPECT_LE(r.z - base.z, 1.3f + 1e-6f);
    }
    struct Case {
        Vector3 p;
        bool inside;
    };
    // The reference point shifts x, so the grid spans 11 to 15 there. Points on a face, such as x
    // 11, x 15 or y 4, count as outside. x 2 would lie between the unshifted bounds 1 and 5, so it
    // shows that the shift is applied.
    for (const Case& c : {Case{{12, 3, 4}, true}, Case{{11, 3, 4}, false}, Case{{15, 3, 4}, false},
                          Case{{12, 4, 4}, false}, Case{{2, 3, 4}, false}}) {
        EXPECT_EQ(g.IsInsideTheGrid(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST(FireGrid, CopyHasItsOwnLockAndCellSetAndMapKeepOrder) {
    TevGridInfo g = MakeGrid(3, 3, 3, true);
    // Key 5 comes before 2 and is used twice. Entries must stay in order of first use, not sorted,
    // and the second use must append to the existing list, giving 7 and then 3.
    g.MeshToNodeMapping().GetOrAdd(5).push_back(7);
    g.MeshToNodeMapping().GetOrAdd(2).push_back(1);
    g.MeshToNodeMapping().GetOrAdd(5).push_back(3);
    TevGridInfo copy = g;
    ASSERT_EQ(copy.MeshToNodeMapping().size(), 2u);
    EXPECT_EQ(copy.MeshToNodeMapping().Entries()[0].key, 5);
    EXPECT_EQ(copy.MeshToNodeMapping().Entries()[0].cells, (std::vector<int>{7, 3}));
    std::lock_guard<std::recursive_mutex> lock(g.CellLock());
    EXPECT_TRUE(copy.CellLock().try_lock());
    copy.CellLock().unlock();

    tev::TevCellIndexSet set;
    // Repeated values are dropped and the first insertion decides the order. The negative and the
    // very large value show that the set isn't limited to the indexes of some grid.
    for (int i : {9, 3, 9, -4, 100000000, 3}) set.Add(i);
    EXPECT_EQ(set.Items(), (std::vector<int>{9, 3, -4, 100000000}));
    EXPECT_TRUE(set.Contains(-4));
    EXPECT_TRUE(set.Contains(100000000));
    EXPECT_FALSE(set.Contains(4));
}

}  // namespace

namespace {

TEST(FireGrid, EditorSettingsAreEveryFieldWithItsMarks) {
    const auto& fields = eng::detail::StructFields<tev::TevGridInfo>();
    std::vector<std::string> names;
    for (const auto& f : fields) names.push_back(f.name);
    // The order is part of the check: fields are found by position below, so adding, renaming or
    // moving one means changing this list and those positions together.
    EXPECT_EQ(names, (std::vector<std::string>{"isFireStarted",
                                               "referencePoint",
                                               "resolution",
                                               "xLength",
                                               "yLength",
                                               "zLength",
                                               "mins",
                                               "maxs",
                                               "maxsMinsDif",
                                               "flammable",
                                               "flammableIndexes",
                                               "flammableIndexesHashSet",
                                               "hitPoint",
                                               "lifeTime",
                                               "smoke",
                                               "fireSpreaded",
                                               "borderIndexes",
                                               "borderEmit",
                                               "positions",
                                               "meshBurnAmount",
                                               "cellSize",
                                               "pivotPoint",
                                               "meshToNodeMapping"}));
    EXPECT_NE(fields[0].FindAttribute<tev::TevReadonlyAttribute>(), nullptr);
    EXPECT_EQ(fields[1].FindAttribute<tev::TevReadonlyAttribute>(), nullptr);
    // Position 14 is smoke, which is the field that carries the range hint.
    const auto* tip = fields[14].FindAttribute<tev::TevFieldTooltipAttribute>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text, "0-100 range");
}

}  // namespace
