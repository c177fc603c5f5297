#include "Quarn/Collision/MeshQuery.h"

#include "Quarn/Collision/Detail/ConvexSeparation.h"
#include "Quarn/Collision/Detail/MeshQueryScratch.h"
#include "Quarn/Collision/Detail/MeshTree.h"
#include "Quarn/Geometry/Detail/BoxesOverlap.h"
#include "Quarn/Geometry/TriangleContact.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace Quarn
{
    MeshQueryContext::MeshQueryContext() = default;

    MeshQueryContext::MeshQueryContext(const MeshQueryContext&)
        : MeshQueryContext()
    {
    }

    MeshQueryContext& MeshQueryContext::operator=(const MeshQueryContext&)
    {
        scratch.reset();
        statistics = {};
        return *this;
    }

    MeshQueryContext::MeshQueryContext(MeshQueryContext&& other) noexcept
        : scratch(std::move(other.scratch))
        , statistics(std::exchange(other.statistics, {}))
    {
    }

    MeshQueryContext& MeshQueryContext::operator=(MeshQueryContext&& other) noexcept
    {
        scratch = std::move(other.scratch);
        statistics = std::exchange(other.statistics, {});
        return *this;
    }

    MeshQueryContext::~MeshQueryContext() = default;

    void MeshQueryContext::Release()
    {
        scratch.reset();
    }

    void MeshQueryContext::Reserve(const MeshShape& shape, const MeshShape& other)
    {
        Detail::MeshQueryAccess::Scratch(*this).Reserve(shape, other);
    }

    MeshContactList::MeshContactList(const std::size_t maxContacts)
        : maxContacts(maxContacts)
    {
    }

    bool MeshContactList::AddContact(const MeshContact& contact)
    {
        if (contacts.size() < maxContacts)
        {
            contacts.push_back({contact.triangle, contact.otherTriangle, contact.type, *contact.points, contact.normal,
                                contact.depth});
        }
        return contacts.size() < maxContacts;
    }

    namespace
    {
        using Node = Detail::MeshTree::Node;
        using Detail::MeshShapeAccess;
        using Detail::PlacedVolume;

        // A placement's linear part, and how far it is from a rotation
        // times a uniform scale.
        struct PlacementAnalysis
        {
            bool finite = true;
            bool similarity = false;
            /// The linear part's columns divided by the scale: a rotation's
            /// columns for a similarity.
            std::array<Vector3, 3> rotation;
            float scale = 1.0f;
            /// Bounds how far any unit vector is stretched.
            float stretch = 0.0f;
            /// Relative departure of the columns from equal lengths and right
            /// angles.
            float skew = 0.0f;
            Vector3 translation;
        };

        // Similarities whose columns depart from a rotation by more than this
        // go the general way: the fast path pays for the departure with a
        // wider margin.
        constexpr float MAX_SIMILARITY_SKEW = 1e-3f;

        PlacementAnalysis Analyse(const Transformation& placement)
        {
            const float* elements = placement.GetElements().data();
            PlacementAnalysis analysis;
            if (!placement.IsFinite())
            {
                analysis.finite = false;
                return analysis;
            }
            const std::array<Vector3, 3> columns{Vector3(elements[0], elements[1], elements[2]),
                                                 Vector3(elements[4], elements[5], elements[6]),
                                                 Vector3(elements[8], elements[9], elements[10])};
            analysis.translation = Vector3(elements[12], elements[13], elements[14]);
            const float squaredLengths[3] = {columns[0].squaredNorm(), columns[1].squaredNorm(),
                                             columns[2].squaredNorm()};
            const float squaredSum = squaredLengths[0] + squaredLengths[1] + squaredLengths[2];
            // The Frobenius norm bounds the largest stretch of any matrix.
            analysis.stretch = std::sqrt(squaredSum);
            const float squaredScale = squaredSum / 3.0f;
            if (!(squaredScale > 0.0f) || !std::isfinite(squaredSum))
            {
                return analysis;
            }
            // Departure from equal lengths and right angles, relative to the
            // squared scale (which doubles a small length departure: the
            // margin only grows by it).
            float departure = 0.0f;
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                departure = std::max(departure, std::fabs(squaredLengths[axis] - squaredScale));
                departure = std::max(departure, std::fabs(columns[axis].dot(columns[(axis + 1) % 3])));
            }
            const float skew = departure / squaredScale;
            if (skew > MAX_SIMILARITY_SKEW)
            {
                return analysis;
            }
            const float scale = std::sqrt(squaredScale);
            const float inverseScale = 1.0f / scale;
            analysis.similarity = true;
            analysis.scale = scale;
            analysis.skew = skew;
            analysis.stretch = scale * (1.0f + skew);
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                analysis.rotation[axis] = columns[axis] * inverseScale;
            }
            return analysis;
        }

        // Two triangles that TriangleIntersection calls touching lie within
        // the base tolerance of each other (it measures their distance in
        // double precision). The volumes are widened by twice that, and by
        // the rounding of placing vertices and volumes at the
        // configuration's size, so a volume test never drops a pair the
        // triangle test would accept.
        float Margin(const PlacementAnalysis& first, const MeshShape& shape, const PlacementAnalysis& second,
                     const MeshShape& other)
        {
            const float magnitude = first.translation.norm() + second.translation.norm() +
                                    first.stretch * shape.Reach() + second.stretch * other.Reach();
            const float relative = 64.0f * FLT_EPSILON + 8.0f * (first.skew + second.skew);
            return 2.0f * FLOAT_BASE_TOLERANCE + relative * magnitude;
        }

        // The other shape's model space seen from this shape's placement
        // without its scale: rotation and translation of the relative motion,
        // with both scales kept apart. Lengths in this frame are world
        // lengths.
        struct RelativePose
        {
            std::array<Vector3, 3> rows;
            Vector3 translation;
            float scale = 1.0f;
            float otherScale = 1.0f;
            float margin = 0.0f;

            [[nodiscard]] Vector3 Rotate(const Vector3& v) const
            {
                return Vector3(rows[0].dot(v), rows[1].dot(v), rows[2].dot(v));
            }

            [[nodiscard]] Vector3 Place(const Vector3& otherModelPoint) const
            {
                return translation + Rotate(otherModelPoint * otherScale);
            }
        };

        RelativePose MakeRelativePose(const PlacementAnalysis& first, const PlacementAnalysis& second,
                                      const float margin)
        {
            // rows = first.rotation^T second.rotation; translation =
            // first.rotation^T (t2 - t1).
            RelativePose pose;
            const Vector3 offset = second.translation - first.translation;
            for (std::size_t row = 0; row < 3; ++row)
            {
                const Vector3& axis = first.rotation[row];
                pose.rows[row] =
                    Vector3(axis.dot(second.rotation[0]), axis.dot(second.rotation[1]), axis.dot(second.rotation[2]));
                pose.translation[static_cast<Vector3::Coordinate>(row)] = axis.dot(offset);
            }
            pose.scale = first.scale;
            pose.otherScale = second.scale;
            pose.margin = margin;
            return pose;
        }

        float Coordinate(const Vector3& v, const std::size_t axis)
        {
            return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
        }

        // Added to every |a_i . b_j| of the boxes' separating-axis test:
        // nearly parallel edges must not produce a false separation out of
        // rounding.
        constexpr float PARALLEL_EDGE_SLACK = 1e-6f;

        // Distance test of a sphere against a box (centre, axes, extents).
        bool SphereMeetsBox(const Vector3& centre, const float radius, const Vector3& boxCentre,
                            const std::array<Vector3, 3>& axes, const Vector3& extents)
        {
            const Vector3 offset = centre - boxCentre;
            float squaredDistance = 0.0f;
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                const float outside = std::fabs(offset.dot(axes[axis])) - Coordinate(extents, axis);
                if (outside > 0.0f)
                {
                    squaredDistance += outside * outside;
                }
            }
            return squaredDistance <= radius * radius;
        }

        using Detail::ConvexSetsSeparated;
        using Detail::ConvexSupport;
        using Detail::DoubleVector3;

        // A shape's support points in this shape's unscaled frame: scaled,
        // turned by rows and moved by translation.
        class PlacedSupport final : public ConvexSupport
        {
        public:
            PlacedSupport(const std::vector<Vector3>& points, const std::array<Vector3, 3>& rows,
                          const Vector3& translation, const float scale)
                : points(points)
                , translation{translation.x, translation.y, translation.z}
                , scale(scale)
            {
                for (std::size_t row = 0; row < 3; ++row)
                {
                    this->rows[row] = {rows[row].x, rows[row].y, rows[row].z};
                }
            }

            [[nodiscard]] DoubleVector3 Support(const DoubleVector3& direction) const override
            {
                // Farthest along the direction is farthest along its
                // preimage rows^T direction in model space.
                const DoubleVector3 local{
                    rows[0][0] * direction.x + rows[1][0] * direction.y + rows[2][0] * direction.z,
                    rows[0][1] * direction.x + rows[1][1] * direction.y + rows[2][1] * direction.z,
                    rows[0][2] * direction.x + rows[1][2] * direction.y + rows[2][2] * direction.z};
                const Vector3* farthest = &points.front();
                double farthestAlong = -std::numeric_limits<double>::infinity();
                for (const Vector3& point : points)
                {
                    const double along = local.x * point.x + local.y * point.y + local.z * point.z;
                    if (along > farthestAlong)
                    {
                        farthestAlong = along;
                        farthest = &point;
                    }
                }
                return Place(*farthest);
            }

            [[nodiscard]] DoubleVector3 Place(const Vector3& point) const
            {
                const double x = scale * point.x;
                const double y = scale * point.y;
                const double z = scale * point.z;
                return {translation[0] + rows[0][0] * x + rows[0][1] * y + rows[0][2] * z,
                        translation[1] + rows[1][0] * x + rows[1][1] * y + rows[1][2] * z,
                        translation[2] + rows[2][0] * x + rows[2][1] * y + rows[2][2] * z};
            }

        private:
            const std::vector<Vector3>& points;
            std::array<std::array<double, 3>, 3> rows;
            std::array<double, 3> translation;
            double scale;
        };

        // Both surfaces lie inside the convex hulls of their vertices, so a
        // plane between the hulls with a gap wider than the margin settles
        // the query. Only small shapes keep the vertices it needs.
        bool HullsSeparated(const MeshShape& shape, const MeshShape& other, const RelativePose& pose)
        {
            if (MeshShapeAccess::SupportPoints(shape).empty() || MeshShapeAccess::SupportPoints(other).empty())
            {
                return false;
            }
            const std::array<Vector3, 3> identity{Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                                                  Vector3(0.0f, 0.0f, 1.0f)};
            const PlacedSupport first(MeshShapeAccess::SupportPoints(shape), identity, Vector3(), pose.scale);
            const PlacedSupport second(MeshShapeAccess::SupportPoints(other), pose.rows, pose.translation,
                                       pose.otherScale);
            // The difference of the hull boxes' centres starts the search
            // pointing the way the shapes lie apart.
            const DoubleVector3 a = first.Place(MeshShapeAccess::Hull(shape).sphereCentre);
            const DoubleVector3 b = second.Place(MeshShapeAccess::Hull(other).sphereCentre);
            return ConvexSetsSeparated(first, second, {a.x - b.x, a.y - b.y, a.z - b.z}, pose.margin);
        }

        enum class Kind
        {
            Sphere,
            Box
        };

        Kind KindOf(const MeshVolume volume)
        {
            return volume == MeshVolume::Sphere ? Kind::Sphere : Kind::Box;
        }

        // Volume tests in this shape's unscaled frame (RelativePose).
        template <Kind FirstKind, Kind SecondKind>
        struct RelativeTest
        {
            const RelativePose& pose;
            /// The other shape's volumes placed so far, by node index; none
            /// for the hull test.
            Detail::SparseSlots<PlacedVolume>* otherVolumes = nullptr;
            const Node* otherNodes = nullptr;

            // The other node's centre and axes in this frame, placed once per
            // query: a node meets several nodes of this shape on the way down.
            [[nodiscard]] const PlacedVolume& Placed(
                const Node& other, PlacedVolume& scratch) const
            {
                if (otherVolumes == nullptr)
                {
                    Fill(other, scratch);
                    return scratch;
                }
                bool fresh = false;
                PlacedVolume& volume =
                    otherVolumes->Slot(static_cast<std::size_t>(&other - otherNodes), fresh);
                if (fresh)
                {
                    Fill(other, volume);
                }
                return volume;
            }

            void Fill(const Node& other, PlacedVolume& volume) const
            {
                volume.centre = pose.Place(other.sphereCentre);
                if constexpr (SecondKind == Kind::Box)
                {
                    volume.axes = OtherAxes(other);
                }
            }

            [[nodiscard]] bool operator()(const Node& node, const Node& other) const
            {
                PlacedVolume scratch;
                const PlacedVolume& placed = Placed(other, scratch);
                const Vector3 centre = node.sphereCentre * pose.scale;
                const Vector3& otherCentre = placed.centre;
                if constexpr (FirstKind == Kind::Sphere && SecondKind == Kind::Sphere)
                {
                    const float reach =
                        node.sphereRadius * pose.scale + other.sphereRadius * pose.otherScale + pose.margin;
                    return (otherCentre - centre).squaredNorm() <= reach * reach;
                }
                else if constexpr (FirstKind == Kind::Sphere)
                {
                    return SphereMeetsBox(centre, node.sphereRadius * pose.scale + pose.margin, otherCentre,
                                          placed.axes, other.halfExtents * pose.otherScale);
                }
                else if constexpr (SecondKind == Kind::Sphere)
                {
                    return SphereMeetsBox(otherCentre, other.sphereRadius * pose.otherScale + pose.margin, centre,
                                          node.axes, node.halfExtents * pose.scale);
                }
                else
                {
                    // Every box keeps its bounding sphere: spheres apart
                    // settle most pairs for a fraction of the axes' cost.
                    const float reach =
                        node.sphereRadius * pose.scale + other.sphereRadius * pose.otherScale + pose.margin;
                    if ((otherCentre - centre).squaredNorm() > reach * reach)
                    {
                        return false;
                    }
                    const Vector3 widened =
                        node.halfExtents * pose.scale + Vector3(pose.margin, pose.margin, pose.margin);
                    return Detail::BoxesOverlap(otherCentre - centre, node.axes, widened, placed.axes,
                                                other.halfExtents * pose.otherScale, PARALLEL_EDGE_SLACK);
                }
            }

            [[nodiscard]] std::array<Vector3, 3> OtherAxes(const Node& other) const
            {
                return {pose.Rotate(other.axes[0]), pose.Rotate(other.axes[1]), pose.Rotate(other.axes[2])};
            }

            [[nodiscard]] bool SplitFirst(const Node& node, const Node& other) const
            {
                return node.sphereRadius * pose.scale >= other.sphereRadius * pose.otherScale;
            }
        };

        // The general way, for placements that are not similarities: every
        // node's bounding sphere placed in the world, its radius stretched by
        // the most the placement can stretch.
        struct WorldSphereTest
        {
            const Transformation& placement;
            const Transformation& otherPlacement;
            float stretch;
            float otherStretch;
            float margin;

            [[nodiscard]] bool operator()(const Node& node, const Node& other) const
            {
                const float reach = node.sphereRadius * stretch + other.sphereRadius * otherStretch + margin;
                const Vector3 offset =
                    otherPlacement.MultVertex(other.sphereCentre) - placement.MultVertex(node.sphereCentre);
                return offset.squaredNorm() <= reach * reach;
            }

            [[nodiscard]] bool SplitFirst(const Node& node, const Node& other) const
            {
                return node.sphereRadius * stretch >= other.sphereRadius * otherStretch;
            }
        };

        // Depth-first descent of both trees together down to pairs of
        // overlapping leaves. Each step replaces a pair by the two pairs of
        // the larger node's children, so the stack never holds more than one
        // pair per level of either tree. After budget volume tests without an
        // answer, proveApart() gets one chance to end the search.
        template <typename Test, typename LeafPair, typename ProveApart>
        bool Descend(const MeshShape& shape, const MeshShape& other, const Test& overlaps, LeafPair& leafPair,
                     const std::size_t budget, const ProveApart& proveApart, MeshQueryStatistics& counts)
        {
            struct NodePair
            {
                std::uint32_t node;
                std::uint32_t otherNode;
            };
            std::array<NodePair, 2 * Detail::MeshTree::MAX_DEPTH + 2> stack;
            std::size_t size = 0;
            stack[size++] = {0, 0};
            const std::vector<Node>& nodes = MeshShapeAccess::Nodes(shape);
            const std::vector<Node>& otherNodes = MeshShapeAccess::Nodes(other);
            std::size_t tests = 0;
            while (size > 0)
            {
                if (tests++ == budget && proveApart())
                {
                    return false;
                }
                const NodePair pair = stack[--size];
                const Node& node = nodes[pair.node];
                const Node& otherNode = otherNodes[pair.otherNode];
                ++counts.volumeTests;
                if (!overlaps(node, otherNode))
                {
                    continue;
                }
                if (node.isLeaf && otherNode.isLeaf)
                {
                    ++counts.leafPairs;
                    if (leafPair(node, otherNode))
                    {
                        return true;
                    }
                    continue;
                }
                if (!node.isLeaf && (otherNode.isLeaf || overlaps.SplitFirst(node, otherNode)))
                {
                    stack[size++] = {node.firstOrSecondChild, pair.otherNode};
                    stack[size++] = {pair.node + 1, pair.otherNode};
                }
                else
                {
                    stack[size++] = {pair.node, otherNode.firstOrSecondChild};
                    stack[size++] = {pair.node, pair.otherNode + 1};
                }
            }
            return false;
        }

        // Runs the descent with the volume tests the placements and the
        // shapes' volume types call for; leafPair(node, otherNode) returns
        // true to end the query. The hulls' separation is sought once the
        // descent has spent hullTestAfter volume tests: a pair that touches
        // is often found sooner, a near miss is settled by the hulls. The
        // work done is added to counts.
        template <typename LeafPair>
        void Query(const MeshShape& shape, const Transformation& placement, const MeshShape& other,
                   const Transformation& otherPlacement, Detail::SparseSlots<PlacedVolume>& otherVolumes,
                   LeafPair& leafPair, const std::size_t hullTestAfter, MeshQueryStatistics& counts)
        {
            if (shape.TriangleCount() == 0 || other.TriangleCount() == 0)
            {
                return;
            }
            const PlacementAnalysis first = Analyse(placement);
            const PlacementAnalysis second = Analyse(otherPlacement);
            if (!first.finite || !second.finite)
            {
                return;
            }
            const float margin = Margin(first, shape, second, other);
            if (!first.similarity || !second.similarity)
            {
                const WorldSphereTest test{placement, otherPlacement, first.stretch, second.stretch, margin};
                Descend(shape, other, test, leafPair, 0, [] { return false; }, counts);
                return;
            }
            const RelativePose pose = MakeRelativePose(first, second, margin);
            // Both surfaces lie inside their tight hull boxes: boxes apart,
            // shapes apart, whatever the volume type.
            ++counts.volumeTests;
            if (!RelativeTest<Kind::Box, Kind::Box>{pose}(MeshShapeAccess::Hull(shape), MeshShapeAccess::Hull(other)))
            {
                return;
            }
            const auto hullsApart = [&] { return HullsSeparated(shape, other, pose); };
            const Kind firstKind = KindOf(shape.Volume());
            const Kind secondKind = KindOf(other.Volume());
            const Node* otherNodes = MeshShapeAccess::Nodes(other).data();
            if (firstKind == Kind::Sphere && secondKind == Kind::Sphere)
            {
                Descend(shape, other, RelativeTest<Kind::Sphere, Kind::Sphere>{pose, &otherVolumes, otherNodes},
                        leafPair, hullTestAfter, hullsApart, counts);
            }
            else if (firstKind == Kind::Sphere)
            {
                Descend(shape, other, RelativeTest<Kind::Sphere, Kind::Box>{pose, &otherVolumes, otherNodes}, leafPair,
                        hullTestAfter, hullsApart, counts);
            }
            else if (secondKind == Kind::Sphere)
            {
                Descend(shape, other, RelativeTest<Kind::Box, Kind::Sphere>{pose, &otherVolumes, otherNodes}, leafPair,
                        hullTestAfter, hullsApart, counts);
            }
            else
            {
                Descend(shape, other, RelativeTest<Kind::Box, Kind::Box>{pose, &otherVolumes, otherNodes}, leafPair,
                        hullTestAfter, hullsApart, counts);
            }
        }
    }

    namespace
    {
        // Volume tests a boolean query spends before it looks for a plane
        // between the hulls: about what finding a touching pair of the
        // demo's solids takes, and a fraction of what a near miss costs.
        constexpr std::size_t HULL_TEST_AFTER = 64;
    }

    bool MeshesTouch(const MeshShape& shape, const Transformation& placement, const MeshShape& other,
                     const Transformation& otherPlacement, MeshQueryContext& context)
    {
        if (shape.TriangleCount() == 0 || other.TriangleCount() == 0)
        {
            return false;
        }
        Detail::MeshQueryScratch& scratch = Detail::MeshQueryAccess::Scratch(context);
        scratch.Start(shape.TriangleCount(), other.TriangleCount(), MeshShapeAccess::Nodes(other).size());
        Detail::PlacedTriangles& mine = scratch.sides[0];
        Detail::PlacedTriangles& theirs = scratch.sides[1];
        MeshQueryStatistics counts;
        bool touching = false;
        auto leafPair = [&](const Node& node, const Node& otherNode) {
            const std::size_t end = node.firstOrSecondChild + node.triangleCount;
            const std::size_t otherEnd = otherNode.firstOrSecondChild + otherNode.triangleCount;
            for (std::size_t position = node.firstOrSecondChild; position < end; ++position)
            {
                const Triangle<Vector3>& triangle = mine.Get(shape, position, placement);
                for (std::size_t otherPosition = otherNode.firstOrSecondChild; otherPosition < otherEnd;
                     ++otherPosition)
                {
                    ++counts.triangleTests;
                    if (triangle.TriangleIntersection(theirs.Get(other, otherPosition, otherPlacement)))
                    {
                        touching = true;
                        return true;
                    }
                }
            }
            return false;
        };
        Query(shape, placement, other, otherPlacement, scratch.otherVolumes, leafPair, HULL_TEST_AFTER, counts);
        Detail::MeshQueryAccess::Count(context, counts);
        return touching;
    }

    bool MeshesTouch(const MeshShape& shape, const Moveable& placement, const MeshShape& other,
                     const Moveable& otherPlacement, MeshQueryContext& context)
    {
        return MeshesTouch(shape, placement.CurrentModelTransformation(), other,
                           otherPlacement.CurrentModelTransformation(), context);
    }

    std::size_t FindMeshContacts(const MeshShape& shape, const Transformation& placement, const MeshShape& other,
                                 const Transformation& otherPlacement, MeshQueryContext& context,
                                 MeshContactCollector& collector)
    {
        if (!collector.WantsContacts() || shape.TriangleCount() == 0 || other.TriangleCount() == 0)
        {
            return 0;
        }
        Detail::MeshQueryScratch& scratch = Detail::MeshQueryAccess::Scratch(context);
        scratch.Start(shape.TriangleCount(), other.TriangleCount(), MeshShapeAccess::Nodes(other).size());
        Detail::PlacedTriangles& mine = scratch.sides[0];
        Detail::PlacedTriangles& theirs = scratch.sides[1];
        std::vector<Vector3>& points = scratch.contactPoints;
        MeshQueryStatistics counts;
        std::size_t delivered = 0;
        auto leafPair = [&](const Node& node, const Node& otherNode) {
            const std::size_t end = node.firstOrSecondChild + node.triangleCount;
            const std::size_t otherEnd = otherNode.firstOrSecondChild + otherNode.triangleCount;
            for (std::size_t position = node.firstOrSecondChild; position < end; ++position)
            {
                const Triangle<Vector3>& triangle = mine.Get(shape, position, placement);
                for (std::size_t otherPosition = otherNode.firstOrSecondChild; otherPosition < otherEnd;
                     ++otherPosition)
                {
                    const Triangle<Vector3>& otherTriangle = theirs.Get(other, otherPosition, otherPlacement);
                    ++counts.triangleTests;
                    if (!triangle.TriangleIntersection(otherTriangle))
                    {
                        continue;
                    }
                    points.clear();
                    MeshContact contact;
                    contact.triangle = MeshShapeAccess::InputIndex(shape, position);
                    contact.otherTriangle = MeshShapeAccess::InputIndex(other, otherPosition);
                    contact.type = triangle.TriangleIntersection(otherTriangle, points);
                    contact.points = &points;
                    const TriangleContact pressing = ComputeTriangleContact(triangle, otherTriangle);
                    contact.normal = pressing.normal;
                    contact.depth = pressing.depth;
                    ++delivered;
                    if (!collector.AddContact(contact))
                    {
                        return true;
                    }
                }
            }
            return false;
        };
        // Every contact is wanted, so the descent would run to its end: the
        // hulls go first.
        Query(shape, placement, other, otherPlacement, scratch.otherVolumes, leafPair, 0, counts);
        Detail::MeshQueryAccess::Count(context, counts);
        return delivered;
    }

    std::size_t FindMeshContacts(const MeshShape& shape, const Moveable& placement, const MeshShape& other,
                                 const Moveable& otherPlacement, MeshQueryContext& context,
                                 MeshContactCollector& collector)
    {
        return FindMeshContacts(shape, placement.CurrentModelTransformation(), other,
                                otherPlacement.CurrentModelTransformation(), context, collector);
    }
}
