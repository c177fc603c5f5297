// The triangle-triangle test against an exact oracle (CGAL's exact kernel on
// the same float corners), on the hostile cases and on seeded
// families of pairs at unit size and at the demo's size.

#include "Quarn/Geometry/Detail/DoubleVector3.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Float.h"
#include "Quarn/Math/Vector3.h"

#include "tests/Support/Approx.h"
#include "tests/Support/ExactTriangleDistance.h"
#include "tests/Support/TriangleContract.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

using namespace Quarn;
using Quarn::Testing::CheckTriangleContract;
using Quarn::Testing::Describe;
using Quarn::Testing::TriangleContractResult;
using Quarn::Testing::Exact::Band;
using Quarn::Testing::Exact::Corners;

namespace
{
    // The float base tolerance in double form, so the families below can scale double-precision
    // offsets, lifts and distances by it.
    const double TOLERANCE = static_cast<double>(FLOAT_BASE_TOLERANCE);

    // Formats the three corners as "a, b, c" through Describe.
    std::string DescribeCorners(const Corners& corners)
    {
        return Describe(corners[0]) + ", " + Describe(corners[1]) + ", " + Describe(corners[2]);
    }

    std::string DescribePair(const Corners& first, const Corners& second)
    {
        // Two lines, "A = ..." then "B = ...", shared by the scoped traces and the failure
        // messages.
        return "A = " + DescribeCorners(first) + "\nB = " + DescribeCorners(second);
    }

    // A hand-made pair, stored with the answer that both the contract and the oracle must agree
    // with.
    struct KnownCase
    {
        std::string name;
        Corners first;
        Corners second;
        // Expected result.touching. It also rules out one oracle band: a touching case must not be
        // MustNotTouch, and an apart case must not be MustTouch.
        bool touching;
    };

    TEST(TriangleIntersectionOracle, HostileCasesFollowTheContract)
    {
        // The unit right triangle in z = 0, used as the second triangle of several cases.
        const Corners unit{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
        const std::vector<KnownCase> cases = {
            // Once called touching, 0.85 apart: the line of a sliver's edge
            // passed near the point far beyond the edge's ends.
            {"sliver 0.85 from a triangle",
             {Vector3(-59.7002335f, -77.1599884f, -63.2862053f), Vector3(-59.7012215f, -78.1530457f, -63.1685677f),
              Vector3(-59.6476593f, -78.0356293f, -62.1769295f)},
             {Vector3(-59.7020607f, -78.9971466f, -63.068573f), Vector3(-59.7021103f, -79.0467987f, -63.0626945f),
              Vector3(-59.7020874f, -79.0219727f, -63.0656357f)},
             false},
            // Once apart in both orders.
            {"needle through the unit triangle",
             {Vector3(0.434233785f, -0.521302104f, 0.00724293804f),
              Vector3(-0.152394608f, 0.837074459f, -0.00823962782f),
              Vector3(0.140919596f, 0.157886147f, -0.000498344656f)},
             unit, true},
            // Once touching with no points.
            {"segment-triangle through the unit triangle",
             {Vector3(0.2f, 0.3f, 1), Vector3(0.3f, 0.2f, -1), Vector3(0.25f, 0.25f, 0)}, unit, true},
            {"a vertical face's corner on a horizontal face (env.obj)",
             {Vector3(-405.658997f, 2879.21997f, 810), Vector3(-401.912994f, 2880.31006f, 810),
              Vector3(-405.658997f, 2879.21997f, 510)},
             {Vector3(-524.651001f, 2981.77002f, 510), Vector3(-475.348999f, 2418.22998f, 510),
              Vector3(-218.233994f, 2724.6499f, 510)},
             true},
            {"a point 3 tolerances above the face", {Vector3(0.2f, 0.2f, 0.0003f), Vector3(0.2f, 0.2f, 0.0003f),
                                                     Vector3(0.2f, 0.2f, 0.0003f)},
             unit, false},
            {"a point a third of the tolerance above the face",
             {Vector3(0.2f, 0.2f, 0.00003f), Vector3(0.2f, 0.2f, 0.00003f), Vector3(0.2f, 0.2f, 0.00003f)}, unit,
             true},
            // Found by fuzzing the mesh query: once touching, far apart.
            {"a segment 0.875 from a sliver", {Vector3(5, 5, -5), Vector3(-5, 5, 5), Vector3(-5, 5, 5)},
             {Vector3(0, 4.125f, 0), Vector3(0.000244140625f, 0, 0), Vector3(0, 0, 0)}, false},
            {"a point 0.021 beyond a sliver's end",
             {Vector3(0.00769042969f, -0.0134277344f, -0.0134277344f),
              Vector3(0.00769042969f, -0.0134277344f, -0.0134277344f),
              Vector3(0.00769042969f, -0.0134277344f, -0.0134277344f)},
             {Vector3(-11, 0, 0), Vector3(-13.75f, -0.0134277344f, -0.0134277344f),
              Vector3(-0.0134277344f, -0.0134277344f, -0.0134277344f)},
             false},
            {"a point 0.0068 from a needle",
             {Vector3(0.00390625f, 0.00390625f, 0.00390625f), Vector3(0.00390625f, 0.00390625f, 0.00390625f),
              Vector3(0.00390625f, 0.00390625f, 0.00390625f)},
             {Vector3(0, 0, 0), Vector3(0, 0, 7.11410097e-15f), Vector3(-5, -5, -5)}, false},
            {"a point 281 from a needle",
             {Vector3(-162, -162, -162), Vector3(-162, -162, -162), Vector3(-162, -162, -162)},
             {Vector3(0, 0, 0), Vector3(0, 0, -1.67305551e-20f),
              Vector3(-0.0119628906f, -0.0119628906f, -0.0119628906f)},
             false},
            {"collinear corners beyond an edge's end, near its line",
             {Vector3(1.5f, 0.00001f, 0), Vector3(3, 0.00001f, 0), Vector3(2, 0.00001f, 0)}, unit, false},
        };
        for (const KnownCase& c : cases)
        {
            // The trace carries the name and the corners of the pair, so every failing expectation
            // below shows them.
            SCOPED_TRACE(c.name + "\n" + DescribePair(c.first, c.second));
            const TriangleContractResult result = CheckTriangleContract(c.first, c.second);
            // An empty broken string means no clause of the contract failed for this pair.
            EXPECT_EQ(result.broken, "");
            EXPECT_EQ(result.touching, c.touching);
            // The middle band accepts either answer, so only the opposite firm band fails a case.
            EXPECT_NE(result.band, c.touching ? Band::MustNotTouch : Band::MustTouch) << "the oracle disagrees";
        }
    }

    // How large the pairs of a run are and where they sit: the unit size at
    // the origin, solids of 5 to 15 anywhere inside the demo's +-130, or
    // such solids a hundred thousand units out, near the largest coordinates
    // the test is stated for. Out there the float corners are too coarse to
    // keep pairs near the band's edges, so those runs need not reach both
    // sides of it.
    struct Size
    {
        std::string name;
        // The base extent of each solid. Each pair scales it by a factor drawn from [0.5, 1.5].
        double size;
        // Half-width of the cube the placement shift is drawn from.
        double spread;
        // When false, the run skips the check that each firm band got more than a twentieth of the
        // pairs.
        bool reachesBothSides;
    };

    // The seed of a run is built from its index here and its family's index, so reordering these
    // entries changes which pairs every run draws.
    const std::array<Size, 3> SIZES = {Size{"unit", 1.0, 0.0, true}, Size{"demo", 10.0, 130.0, true},
                                       Size{"far", 10.0, 1e5, false}};

    using Double3 = Quarn::Detail::DoubleVector3;
    using Quarn::Detail::Cross;
    using Quarn::Detail::Dot;

    Double3 Unit(const Double3& a)
    {
        // Callers must pass a nonzero vector. Direction keeps its draws at a squared length of at
        // least 0.01.
        return (1.0 / std::sqrt(Dot(a, a))) * a;
    }

    using DoubleCorners = std::array<Double3, 3>;

    // Rounds each double coordinate to the nearest float. The contract is checked on these rounded
    // corners, not on the exact double geometry.
    Corners ToFloat(const DoubleCorners& corners)
    {
        Corners result;
        for (std::size_t index = 0; index < 3; ++index)
        {
            result[index] = Vector3(static_cast<float>(corners[index].x), static_cast<float>(corners[index].y),
                                    static_cast<float>(corners[index].z));
        }
        return result;
    }

    // Seeded draws, each value into its own local so that the order of the
    // draws does not depend on the compiler.
    class Draw
    {
    public:
        // With a fixed seed, every run draws the same sequence of pairs.
        explicit Draw(const unsigned seed) : engine(seed) {}

        double Uniform(const double low, const double high)
        {
            // A fresh distribution each call, so no state is carried between calls apart from the
            // engine.
            return std::uniform_real_distribution<double>(low, high)(engine);
        }

        std::size_t Index(const std::size_t count)
        {
            // The count must be at least 1: a count of 0 would wrap count - 1 to the largest
            // size_t.
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
        }

        // A uniform point in the axis-aligned cube of half-width half about the origin.
        Double3 InCube(const double half)
        {
            const double x = Uniform(-half, half);
            const double y = Uniform(-half, half);
            const double z = Uniform(-half, half);
            return {x, y, z};
        }

        Double3 Direction()
        {
            Double3 v = InCube(1.0);
            // Rejection from the cube keeps only points inside the unit ball, which makes the
            // direction uniform. Points of length under 0.1 are also rejected, so Unit never
            // divides by a tiny length. About half of the draws are kept.
            while (Dot(v, v) < 0.01 || Dot(v, v) > 1.0)
            {
                v = InCube(1.0);
            }
            return Unit(v);
        }

        // A random rotation (axis and angle) and a shift within spread.
        struct Placement
        {
            Double3 axis;
            double angle;
            Double3 shift;
        };

        // Axis, angle in [0, 2π) and shift are always drawn in this order. Families that keep
        // their frame overwrite the values afterwards, so the later draws stay aligned across
        // families.
        Placement Place(const double spread)
        {
            const Double3 axis = Direction();
            const double angle = Uniform(0.0, 6.283185307179586);
            const Double3 shift = InCube(spread);
            return {axis, angle, shift};
        }

        // The one engine behind every draw, so any added or removed draw shifts all later pairs of
        // a run.
        std::mt19937 engine;
    };

    // Rodrigues' rotation, then the shift.
    Double3 Apply(const Draw::Placement& placement, const Double3& v)
    {
        // Rodrigues' formula: v cos θ + (k x v) sin θ + k (k · v)(1 - cos θ), with k of unit
        // length from Direction, so lengths are kept. At angle 0, c = 1 and s = 0, so v is
        // returned unchanged before the shift.
        const Double3& k = placement.axis;
        const double c = std::cos(placement.angle);
        const double s = std::sin(placement.angle);
        const Double3 turned = c * v + s * Cross(k, v) + ((1.0 - c) * Dot(k, v)) * k;
        return turned + placement.shift;
    }

    // Both triangles get the same turn and shift, so their distance in double precision is
    // unchanged until ToFloat rounds each corner.
    std::array<Corners, 2> Placed(const Draw::Placement& placement, const DoubleCorners& first,
                                  const DoubleCorners& second)
    {
        DoubleCorners a;
        DoubleCorners b;
        for (std::size_t index = 0; index < 3; ++index)
        {
            a[index] = Apply(placement, first[index]);
            b[index] = Apply(placement, second[index]);
        }
        return {ToFloat(a), ToFloat(b)};
    }

    DoubleCorners RandomTriangle(Draw& draw, const double size)
    {
        // The corners are independent, so a triangle may come out nearly degenerate.
        const Double3 a = draw.InCube(size);
        const Double3 b = draw.InCube(size);
        const Double3 c = draw.InCube(size);
        return {a, b, c};
    }

    Double3 PointOn(Draw& draw, const DoubleCorners& t)
    {
        double u = draw.Uniform(0.0, 1.0);
        double v = draw.Uniform(0.0, 1.0);
        // Reflects (u, v) onto (1 - u, 1 - v) when it falls outside the triangle u + v <= 1, so
        // the point is uniform on the face. For example, 0.8 and 0.6 become 0.2 and 0.4.
        if (u + v > 1.0)
        {
            u = 1.0 - u;
            v = 1.0 - v;
        }
        return t[0] + u * (t[1] - t[0]) + v * (t[2] - t[0]);
    }

    // A sliver, needle, segment or point of about the given size.
    DoubleCorners RandomDegenerate(Draw& draw, const double size)
    {
        const Double3 a = draw.InCube(size);
        const Double3 b = draw.InCube(size);
        // Index(5) yields 0 to 4. Kinds 3 and 4 both reach the sliver below, so slivers come up
        // twice as often as each other kind.
        const std::size_t kind = draw.Index(5);
        if (kind == 0)
        {
            return {a, a, a};
        }
        if (kind == 1)
        {
            // Values outside [0, 1] put the third corner beyond an end of segment ab, on its line.
            const double along = draw.Uniform(-0.5, 1.5);
            return {a, b, a + along * (b - a)};
        }
        if (kind == 2)
        {
            // The edge from a to the tip is between 1e-7 and 1e-3 of size long.
            const Double3 tip = a + draw.Uniform(1e-7, 1e-3) * size * draw.Direction();
            return {a, tip, b};
        }
        const double widths[] = {1e-8, 1e-6, 1e-5, 1e-4, 1e-3};
        // The offset direction may lie almost along b - a, so the sliver's height can be smaller
        // than the chosen width.
        const Double3 off = a + draw.Uniform(0.0, 1.0) * (b - a) + (widths[draw.Index(5)] * size) * draw.Direction();
        return {a, b, off};
    }

    // Beyond the half-space touching first at point along direction, at
    // distance along it: a triangle with a corner there that extends away.
    DoubleCorners Beyond(Draw& draw, const Double3& point, const Double3& direction, const double distance,
                         const double size)
    {
        // The corner sits exactly distance beyond point along direction, which must have unit
        // length.
        const Double3 corner = point + distance * direction;
        const auto away = [&] {
            Double3 w = draw.InCube(size);
            const double along = Dot(w, direction);
            // A draw pointing back against direction is mirrored across the plane normal to it.
            // Every other corner then lies on the far side of the corner's plane, so the triangle
            // never reaches back toward point.
            if (along < 0.0)
            {
                w = w - (2.0 * along) * direction;
            }
            return w;
        };
        const Double3 second = corner + away();
        const Double3 third = corner + away();
        return {corner, second, third};
    }

    // Two triangles at a chosen distance: corner to corner, corner over
    // face, or edge across edge.
    std::array<DoubleCorners, 2> PairAtDistance(Draw& draw, const double distance, const double size)
    {
        // Each branch leaves the first triangle in the half-space at or below a plane normal to
        // direction, and the second at or above that plane shifted by distance. One point of each
        // lies exactly distance apart, so in double precision the pair is exactly that far apart.
        const DoubleCorners first = RandomTriangle(draw, size);
        const std::size_t kind = draw.Index(3);
        if (kind == 0)
        {
            const Double3 direction = draw.Direction();
            std::size_t farthest = 0;
            for (std::size_t index = 1; index < 3; ++index)
            {
                // The corner farthest along direction bounds the first triangle in that direction.
                // On a tie the lower index is kept.
                if (Dot(first[index], direction) > Dot(first[farthest], direction))
                {
                    farthest = index;
                }
            }
            return {first, Beyond(draw, first[farthest], direction, distance, size)};
        }
        if (kind == 1)
        {
            Double3 normal = Unit(Cross(first[1] - first[0], first[2] - first[0]));
            // The normal's sign is drawn, so either face gets the second triangle.
            if (draw.Index(2) == 0)
            {
                normal = -1.0 * normal;
            }
            return {first, Beyond(draw, PointOn(draw, first), normal, distance, size)};
        }
        const std::size_t edge = draw.Index(3);
        const Double3& start = first[edge];
        const Double3& end = first[(edge + 1) % 3];
        const Double3& opposite = first[(edge + 2) % 3];
        // Keeping the parameter inside [0.1, 0.9] keeps the contact point away from the edge's
        // ends.
        const Double3 point = start + draw.Uniform(0.1, 0.9) * (end - start);
        const Double3 otherEdge = draw.Direction();
        Double3 direction = Unit(Cross(end - start, otherEdge));
        // direction is normal to both edges. It is flipped so that the opposite corner, and with
        // it the whole first triangle, lies at or below the edge in that direction.
        if (Dot(opposite - point, direction) > 0.0)
        {
            direction = -1.0 * direction;
        }
        const Double3 middle = point + distance * direction;
        const double halfLength = draw.Uniform(0.2, 1.0) * size;
        Double3 third = draw.InCube(size);
        // The third corner is mirrored into the far side, just as Beyond does for its corners.
        if (Dot(third, direction) < 0.0)
        {
            third = third - (2.0 * Dot(third, direction)) * direction;
        }
        // The second triangle's edge runs along otherEdge through middle, so it stays exactly
        // distance from the first triangle's edge.
        return {first, DoubleCorners{middle - halfLength * otherEdge, middle + halfLength * otherEdge, middle + third}};
    }

    struct Family
    {
        // Family name, shown in the trace and in the printed summary.
        std::string name;
        // Two triangles in a local frame of the given size; the test turns
        // and shifts them.
        std::function<std::array<DoubleCorners, 2>(Draw&, double)> make;
        // Exactly coplanar pairs are kept in z = 0: a turn would round
        // their corners off the common plane.
        bool keepsItsFrame = false;
    };

    std::vector<Family> Families()
    {
        return {
            {"general",
             [](Draw& draw, const double size) {
                 // The second triangle is shifted by at most 0.75 of the size on each axis, so
                 // pairs both overlap and miss.
                 const DoubleCorners first = RandomTriangle(draw, size);
                 const Double3 shift = draw.InCube(0.75 * size);
                 DoubleCorners second = RandomTriangle(draw, size);
                 for (Double3& corner : second)
                 {
                     corner = corner + shift;
                 }
                 return std::array<DoubleCorners, 2>{first, second};
             }},
            {"slivers, needles, segments and points",
             [](Draw& draw, const double size) {
                 // The first triangle is an ordinary random triangle or a degenerate one, with
                 // equal odds.
                 const DoubleCorners first =
                     draw.Index(2) == 0 ? RandomTriangle(draw, size) : RandomDegenerate(draw, size);
                 DoubleCorners second = RandomDegenerate(draw, size);
                 // Moved so that some corner lies near a point of the first,
                 // at a distance from nothing to a tenth of the size.
                 const double offsets[] = {0.0, 0.25 * TOLERANCE, TOLERANCE, 4.0 * TOLERANCE, 0.1 * size};
                 // An offset of 0 puts a corner of the second triangle exactly on the first in
                 // double precision. The other offsets place it a fraction of the tolerance, a few
                 // tolerances, or a tenth of the size away.
                 const Double3 target = PointOn(draw, first) + offsets[draw.Index(5)] * draw.Direction();
                 const Double3 move = target - second[draw.Index(3)];
                 for (Double3& corner : second)
                 {
                     corner = corner + move;
                 }
                 return std::array<DoubleCorners, 2>{first, second};
             }},
            {"near-coplanar",
             [](Draw& draw, const double size) {
                 const DoubleCorners first = RandomTriangle(draw, size);
                 const Double3 normal = Unit(Cross(first[1] - first[0], first[2] - first[0]));
                 DoubleCorners second;
                 for (Double3& corner : second)
                 {
                     // u and v range over [-0.5, 1.5], so corners land both inside and outside the
                     // first triangle in its plane. The lift then moves each off the plane by up
                     // to three tolerances on either side.
                     const double u = draw.Uniform(-0.5, 1.5);
                     const double v = draw.Uniform(-0.5, 1.5);
                     const double lift = draw.Uniform(-3.0, 3.0) * TOLERANCE;
                     corner = first[0] + u * (first[1] - first[0]) + v * (first[2] - first[0]) + lift * normal;
                 }
                 return std::array<DoubleCorners, 2>{first, second};
             }},
            {"exactly coplanar",
             [](Draw& draw, const double size) {
                 std::array<DoubleCorners, 2> pair;
                 // Only the x and y of the shift are used, so both triangles stay in z = 0.
                 const Double3 shift = draw.InCube(1.2 * size);
                 for (std::size_t which = 0; which < 2; ++which)
                 {
                     for (Double3& corner : pair[which])
                     {
                         const double x = draw.Uniform(-size, size);
                         const double y = draw.Uniform(-size, size);
                         // The first triangle is drawn with which = 0, and the second is the same
                         // kind of draw shifted.
                         corner = which == 0 ? Double3{x, y, 0.0} : Double3{x + shift.x, y + shift.y, 0.0};
                     }
                 }
                 return pair;
             },
             true},
            {"at the band's edges",
             [](Draw& draw, const double size) {
                 // Two distances under one tolerance and two over it, so the pairs land on both
                 // sides near the band's edges.
                 const double distances[] = {0.25 * TOLERANCE, 0.5 * TOLERANCE, 2.0 * TOLERANCE, 4.0 * TOLERANCE};
                 return PairAtDistance(draw, distances[draw.Index(4)], size);
             }},
        };
    }

    TEST(TriangleIntersectionOracle, SeededFamiliesFollowTheContractAtUnitDemoAndFarSizes)
    {
        // Each of the five families runs at each of the three sizes, giving 15 runs of 1500 pairs.
        constexpr std::size_t PAIRS = 1500;
        const std::vector<Family> families = Families();
        for (std::size_t familyIndex = 0; familyIndex < families.size(); ++familyIndex)
        {
            const Family& family = families[familyIndex];
            for (std::size_t sizeIndex = 0; sizeIndex < SIZES.size(); ++sizeIndex)
            {
                const Size& size = SIZES[sizeIndex];
                // Example: family 2 at size 1 gets seed 7000 + 20 + 1 = 7021, which is also shown
                // in the trace.
                const unsigned seed = static_cast<unsigned>(7000 + 10 * familyIndex + sizeIndex);
                SCOPED_TRACE(family.name + " at " + size.name + " size, seed " + std::to_string(seed));
                Draw draw(seed);
                std::size_t counts[3] = {0, 0, 0};
                std::size_t touching = 0;
                std::size_t broken = 0;
                for (std::size_t pairIndex = 0; pairIndex < PAIRS; ++pairIndex)
                {
                    // The solid size is drawn before the family's draws and the placement, so
                    // every run consumes the engine in the same order.
                    const double solidSize = size.size * draw.Uniform(0.5, 1.5);
                    const std::array<DoubleCorners, 2> local = family.make(draw, solidSize);
                    Draw::Placement placement = draw.Place(size.spread);
                    if (family.keepsItsFrame)
                    {
                        placement.angle = 0.0;
                        // Zero angle and zero z shift keep exactly coplanar pairs in the plane z =
                        // 0. The x and y shift still moves them.
                        placement.shift.z = 0.0;
                    }
                    const std::array<Corners, 2> pair = Placed(placement, local[0], local[1]);
                    const TriangleContractResult result = CheckTriangleContract(pair[0], pair[1]);
                    // The band is cast to an index into three counters. The summary prints
                    // counts[0] as must touch, counts[1] as either, and counts[2] as must not
                    // touch.
                    ++counts[static_cast<int>(result.band)];
                    touching += result.touching ? 1 : 0;
                    if (!result.broken.empty())
                    {
                        ++broken;
                        // Every broken pair is counted, but only the first five per run are
                        // reported with their corners and exact distance.
                        if (broken <= 5)
                        {
                            ADD_FAILURE() << result.broken << " (pair " << pairIndex << ")\n"
                                          << DescribePair(pair[0], pair[1]) << "\nexact distance "
                                          << Quarn::Testing::Exact::Distance(pair[0], pair[1]);
                        }
                    }
                }
                // The summary line is printed for every run, whether it passes or fails.
                std::cout << "[ oracle   ] " << family.name << ", " << size.name << ": " << PAIRS
                          << " pairs, must touch " << counts[0] << ", either " << counts[1] << ", must not touch "
                          << counts[2] << "; called touching " << touching << ", broken " << broken << "\n";
                EXPECT_EQ(broken, 0u);
                if (!size.reachesBothSides)
                {
                    continue;
                }
                // Each family reaches both sides of the band, or it tests
                // nothing there.
                EXPECT_GT(counts[static_cast<int>(Band::MustTouch)], PAIRS / 20);
                EXPECT_GT(counts[static_cast<int>(Band::MustNotTouch)], PAIRS / 20);
            }
        }
    }
}
