/*
 * Checks PointCloud's handling of positions, centroid, radius and transformed positions, in
 * combination with the Moveable placement it builds on. InspectedPointCloud exposes the protected
 * centroid and counts calls to the virtual AddPosition, so tests can see both stored state and the
 * path positions take when added. The centroid and the maximum distance to the center are computed
 * only on request; the centroid then follows translation but not rotation, scale or Reset. The
 * maximum distance is measured on world-space positions and is replaced only when exceeded by more
 * than a tolerance.
 */
#include "Quarn/Math/PointCloud.h"

#include "tests/Support/Approx.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace Quarn
{
    using Testing::ApproxEqual;
    using Testing::DrawVector3;

    namespace
    {
        // Reads the protected state and counts the positions it is given.
        class InspectedPointCloud : public PointCloud
        {
        public:
            using PointCloud::PointCloud;

            // Counts, then forwards to the base, so stored positions are the same as for a plain
            // PointCloud.
            void AddPosition(const Vector3& position) override
            {
                ++addedPositions;
                PointCloud::AddPosition(position);
            }

            [[nodiscard]] const Vector3& Centroid() const { return centroid; }

            int addedPositions = 0;
        };
    }

    TEST(PointCloud, ConstructionCopiesPositionsWithoutComputingAnything)
    {
        const std::vector<Vector3> points = {Vector3(1, 0, 0), Vector3(3, 0, 0)};
        const InspectedPointCloud cloud(points);
        ASSERT_EQ(cloud.GetPositions().size(), 2u);
        EXPECT_TRUE(ApproxEqual(cloud.GetPositions()[1], Vector3(3, 0, 0), NO_TOLERANCE));
        // Construction computes neither centroid nor radius, so both remain zero until requested.
        EXPECT_TRUE(ApproxEqual(cloud.Centroid(), Vector3(), NO_TOLERANCE));
        EXPECT_EQ(cloud.GetMaxDistanceToCenter(), 0.0f);
        EXPECT_TRUE(PointCloud().GetPositions().empty());
    }

    TEST(PointCloud, AddPositionsGoesThroughTheVirtualAddPosition)
    {
        InspectedPointCloud cloud;
        cloud.AddPosition(Vector3(1, 1, 1));
        // AddPositions reaches the override once per element, so one single add plus two bulk adds
        // count 3.
        cloud.AddPositions({Vector3(2, 2, 2), Vector3(3, 3, 3)});
        EXPECT_EQ(cloud.addedPositions, 3);
        ASSERT_EQ(cloud.GetPositions().size(), 3u);
        EXPECT_TRUE(ApproxEqual(cloud.GetPositions()[2], Vector3(3, 3, 3), NO_TOLERANCE));
    }

    TEST(PointCloud, ComputeCentroidIsTheMean)
    {
        // Mean per component: x (0+2+1)/3 = 1, y (0+0+3)/3 = 1.
        EXPECT_TRUE(ApproxEqual(PointCloud::ComputeCentroid({Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 3, 0)}),
                                Vector3(1, 1, 0)));
        // The sum of these would overflow a float; their mean does not.
        const float large = 3e38f;
        // Three x components of 3e38 would sum past the float maximum of about 3.4e38; dividing
        // the result by large brings it to unit scale for comparison.
        EXPECT_TRUE(ApproxEqual(PointCloud::ComputeCentroid({Vector3(large, -large, large), Vector3(large, -large, 0),
                                                              Vector3(large, -large, -large)}) /
                                    large,
                                Vector3(1, -1, 0)));
        // No positions means no mean: every component comes back NaN.
        const Vector3 empty = PointCloud::ComputeCentroid({});
        EXPECT_TRUE(std::isnan(empty.x) && std::isnan(empty.y) && std::isnan(empty.z));

        InspectedPointCloud cloud({Vector3(0, 0, 0), Vector3(4, 2, 0)});
        // The member form both returns the centroid and stores it in the protected field.
        EXPECT_TRUE(ApproxEqual(cloud.ComputeCentroid(), Vector3(2, 1, 0)));
        EXPECT_TRUE(ApproxEqual(cloud.Centroid(), Vector3(2, 1, 0)));
    }

    TEST(PointCloud, CentroidFollowsTranslationOnly)
    {
        InspectedPointCloud cloud({Vector3(1, 0, 0), Vector3(3, 0, 0)});
        cloud.ComputeCentroid();
        // The operations below are called through a Moveable reference.
        Moveable& moveable = cloud;
        // The stored centroid (2,0,0) moves by the translation to (2,5,0).
        moveable.Translate(Vector3(0, 5, 0));
        EXPECT_TRUE(ApproxEqual(cloud.Centroid(), Vector3(2, 5, 0)));
        EXPECT_TRUE(ApproxEqual(cloud.Position(), Vector3(0, 5, 0)));
        moveable.Rotate(Vector3(0, 0, 1));
        moveable.Scale(Vector3(3, 3, 3));
        moveable.Reset(Vector3(7, 7, 7), Transformation(), Vector3(1, 1, 1));
        // Rotation, scale and Reset all leave the centroid where the translation put it.
        EXPECT_TRUE(ApproxEqual(cloud.Centroid(), Vector3(2, 5, 0)));
    }

    TEST(PointCloud, ClearDropsPositionsAndCentroidButKeepsTheRadius)
    {
        InspectedPointCloud cloud({Vector3(1, 0, 0), Vector3(3, 0, 0)});
        cloud.ComputeCentroid();
        cloud.UpdateMaxDistanceToCenter();
        cloud.Clear();
        EXPECT_TRUE(cloud.GetPositions().empty());
        // Capacity zero shows the storage is released, not just emptied.
        EXPECT_EQ(cloud.GetPositions().capacity(), 0u);
        EXPECT_TRUE(ApproxEqual(cloud.Centroid(), Vector3(), NO_TOLERANCE));
        // Both positions were 1 from the centroid (2,0,0); Clear keeps that radius.
        EXPECT_EQ(cloud.GetMaxDistanceToCenter(), 1.0f);
    }

    TEST(PointCloud, MaxDistanceIsReplacedOnlyWhenExceededByMoreThanTheTolerance)
    {
        struct Case
        {
            std::string name;
            std::vector<Vector3> positions;
            float expected;
        };
        // No centroid is computed, so distances are from the origin. In the third case 1.00008 is
        // within tolerance of 1 and is skipped; 1.00016 is then compared with the still-current 1
        // and replaces it, so the tolerance lies between 0.00009 and 0.00016.
        const std::vector<Case> cases = {
            {"within tolerance keeps the first", {Vector3(1, 0, 0), Vector3(0, 1.00009f, 0)}, 1.0f},
            {"beyond tolerance replaces", {Vector3(1, 0, 0), Vector3(0, 1.0002f, 0)}, 1.0002f},
            {"each compared with the current maximum",
             {Vector3(1, 0, 0), Vector3(1.00008f, 0, 0), Vector3(0, 0, 1.00016f)}, 1.00016f},
            {"no positions", {}, 0.0f},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            PointCloud cloud(testCase.positions);
            cloud.UpdateMaxDistanceToCenter();
            // Exact comparison: the kept maximum is a measured distance itself, not a rounded or
            // padded value.
            EXPECT_EQ(cloud.GetMaxDistanceToCenter(), testCase.expected);
        }
    }

    TEST(PointCloud, MaxDistanceIsMeasuredInWorldSpace)
    {
        const unsigned seed = 1601;
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        for (int draw = 0; draw < 20; ++draw)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(draw));
            std::vector<Vector3> points;
            for (int i = 0; i < 30; ++i)
            {
                points.push_back(DrawVector3(generator, value));
            }
            InspectedPointCloud cloud(points);
            // The centroid is taken in model space, then carried by the translation into the space
            // where distances are measured.
            cloud.ComputeCentroid();
            cloud.Translate(Vector3(10, -4, 2));
            cloud.Rotate(Vector3(0.3f, 0.2f, 0.1f));
            cloud.Scale(Vector3(1.5f, 1, 0.5f));
            cloud.UpdateMaxDistanceToCenter();

            float largest = 0.0f;
            for (const Vector3& world : cloud.GetTransformedPositions(cloud.CurrentModelTransformation()))
            {
                largest = std::max(largest, world.distanceTo(cloud.Centroid()));
            }
            // The stored maximum never exceeds the true largest world distance, and can fall short
            // of it by at most the base tolerance because smaller increases are skipped.
            EXPECT_LE(cloud.GetMaxDistanceToCenter(), largest);
            EXPECT_GE(cloud.GetMaxDistanceToCenter(), largest - FLOAT_BASE_TOLERANCE);
        }
    }

    TEST(PointCloud, TransformedPositionsUseTheGivenOrTheModelTransformation)
    {
        PointCloud cloud({Vector3(1, 0, 0), Vector3(0, 2, 0)});
        cloud.Translate(Vector3(0, 0, 1));
        cloud.Rotate(Vector3(0, 0, 0.5f * PI));

        const std::vector<Vector3> model = cloud.GetTransformedPositions(cloud.CurrentModelTransformation());
        // A null pointer selects the cloud's own model transformation, giving the same output bit
        // for bit.
        const std::vector<Vector3> fromNull = cloud.GetTransformedPositions(nullptr);
        ASSERT_EQ(model.size(), 2u);
        ASSERT_EQ(fromNull.size(), 2u);
        // A quarter turn about z takes (1,0,0) to (0,1,0) and (0,2,0) to (-2,0,0); the translation
        // then adds (0,0,1).
        EXPECT_TRUE(ApproxEqual(model[0], Vector3(0, 1, 1)));
        EXPECT_TRUE(ApproxEqual(model[1], Vector3(-2, 0, 1)));
        EXPECT_TRUE(ApproxEqual(fromNull[0], model[0], NO_TOLERANCE));
        EXPECT_TRUE(ApproxEqual(fromNull[1], model[1], NO_TOLERANCE));

        const Transformation shift = Transformation::Translation(Vector3(1, 1, 1));
        const std::vector<Vector3> shifted = cloud.GetTransformedPositions(&shift);
        // A given matrix replaces the model transformation entirely: (0,2,0) plus (1,1,1) is
        // (1,3,1), with no rotation applied.
        EXPECT_TRUE(ApproxEqual(shifted[1], Vector3(1, 3, 1), NO_TOLERANCE));
    }
}
