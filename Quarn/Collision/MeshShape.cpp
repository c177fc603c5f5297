#include "Quarn/Collision/MeshShape.h"

#include "Quarn/Collision/Detail/MeshTree.h"
#include "Quarn/Math/Detail/SymmetricEigen.h"
#include "Quarn/Math/Float.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>

namespace Quarn
{
    namespace
    {
        using Corners = std::array<Vector3, 3>;
        using Detail::Symmetric3;

        // In double, where the squares of float coordinates cannot overflow;
        // rounded to float, it overflows only for points beyond the largest
        // float.
        float DistanceFromOrigin(const Vector3& v)
        {
            const double x = v.x;
            const double y = v.y;
            const double z = v.z;
            return static_cast<float>(std::sqrt(x * x + y * y + z * z));
        }

        // Every query widens its volumes by the shapes' reach, so a shape
        // whose reach is not a float would be one no query can place.
        void RequireRepresentable(const Corners& corners, const std::size_t triangle)
        {
            if (!corners[0].isFinite() || !corners[1].isFinite() || !corners[2].isFinite())
            {
                throw std::invalid_argument("MeshShape: triangle " + std::to_string(triangle) +
                                            " has a NaN or infinite coordinate");
            }
            for (const Vector3& corner : corners)
            {
                if (!std::isfinite(DistanceFromOrigin(corner)))
                {
                    throw std::invalid_argument("MeshShape: triangle " + std::to_string(triangle) +
                                                " has a corner whose distance from the origin overflows a float");
                }
            }
        }

        float Component(const Vector3& v, const int axis)
        {
            return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
        }

        // The vertices of a run of triangles, visited without copying.
        class VertexRun
        {
        public:
            VertexRun(const std::vector<Corners>& corners, const std::vector<std::uint32_t>& order, std::size_t begin,
                      std::size_t end)
                : corners(corners)
                , order(order)
                , begin(begin)
                , end(end)
            {
            }

            template <typename Visit>
            void ForEach(const Visit& visit) const
            {
                for (std::size_t index = begin; index < end; ++index)
                {
                    for (const Vector3& vertex : corners[order[index]])
                    {
                        visit(vertex);
                    }
                }
            }

        private:
            const std::vector<Corners>& corners;
            const std::vector<std::uint32_t>& order;
            std::size_t begin;
            std::size_t end;
        };

        // Box along the given axes around every vertex, and its bounding
        // sphere; computed in double and rounded to float.
        void FitBox(const VertexRun& run, const std::array<std::array<double, 3>, 3>& axes, Detail::MeshTree::Node& node)
        {
            double low[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::max()};
            double high[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::max()};
            run.ForEach([&](const Vector3& vertex) {
                for (int axis = 0; axis < 3; ++axis)
                {
                    const double along = axes[axis][0] * vertex.x + axes[axis][1] * vertex.y + axes[axis][2] * vertex.z;
                    low[axis] = std::min(low[axis], along);
                    high[axis] = std::max(high[axis], along);
                }
            });
            if (low[0] > high[0])
            {
                return;
            }
            double centre[3] = {0.0, 0.0, 0.0};
            double half[3];
            for (int axis = 0; axis < 3; ++axis)
            {
                const double middle = 0.5 * (low[axis] + high[axis]);
                half[axis] = 0.5 * (high[axis] - low[axis]);
                for (int k = 0; k < 3; ++k)
                {
                    centre[k] += middle * axes[axis][k];
                }
                node.axes[static_cast<std::size_t>(axis)] =
                    Vector3(static_cast<float>(axes[axis][0]), static_cast<float>(axes[axis][1]),
                            static_cast<float>(axes[axis][2]));
            }
            node.sphereCentre =
                Vector3(static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2]));
            node.halfExtents =
                Vector3(static_cast<float>(half[0]), static_cast<float>(half[1]), static_cast<float>(half[2]));
            double squaredRadius = 0.0;
            run.ForEach([&](const Vector3& vertex) {
                const double dx = vertex.x - centre[0];
                const double dy = vertex.y - centre[1];
                const double dz = vertex.z - centre[2];
                squaredRadius = std::max(squaredRadius, dx * dx + dy * dy + dz * dz);
            });
            node.sphereRadius = static_cast<float>(std::sqrt(squaredRadius));
        }

        std::array<std::array<double, 3>, 3> ModelAxes()
        {
            return {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
        }

        std::array<std::array<double, 3>, 3> PrincipalAxes(const VertexRun& run);

        // Half the box's surface area: unlike its volume, it still tells
        // apart the flat boxes of flat triangle sets.
        double BoxArea(const Detail::MeshTree::Node& node)
        {
            const double x = node.halfExtents.x;
            const double y = node.halfExtents.y;
            const double z = node.halfExtents.z;
            return x * y + y * z + z * x;
        }

        // The smaller of the boxes along the principal axes and along the
        // model axes: principal axes hug a turned mesh, but a mesh whose
        // vertices spread evenly (a cube) has no principal direction, and its
        // covariance's eigenvectors then point anywhere.
        void FitTightBox(const VertexRun& run, Detail::MeshTree::Node& node)
        {
            Detail::MeshTree::Node aligned;
            FitBox(run, ModelAxes(), aligned);
            FitBox(run, PrincipalAxes(run), node);
            if (BoxArea(aligned) < BoxArea(node))
            {
                node = aligned;
            }
        }

        // The principal axes of the vertices: eigenvectors of their
        // covariance, so the box hugs a mesh turned any way.
        std::array<std::array<double, 3>, 3> PrincipalAxes(const VertexRun& run)
        {
            double mean[3] = {0.0, 0.0, 0.0};
            double count = 0.0;
            run.ForEach([&](const Vector3& vertex) {
                mean[0] += vertex.x;
                mean[1] += vertex.y;
                mean[2] += vertex.z;
                count += 1.0;
            });
            if (count == 0.0)
            {
                return ModelAxes();
            }
            for (double& component : mean)
            {
                component /= count;
            }
            Symmetric3 covariance{};
            run.ForEach([&](const Vector3& vertex) {
                const double offset[3] = {vertex.x - mean[0], vertex.y - mean[1], vertex.z - mean[2]};
                for (int row = 0; row < 3; ++row)
                {
                    for (int column = 0; column < 3; ++column)
                    {
                        covariance[row][column] += offset[row] * offset[column];
                    }
                }
            });
            const Symmetric3 vectors = Detail::JacobiEigenSystem(covariance).vectors;
            std::array<std::array<double, 3>, 3> axes{};
            for (int axis = 0; axis < 3; ++axis)
            {
                for (int k = 0; k < 3; ++k)
                {
                    axes[axis][k] = vectors[k][axis];
                }
            }
            return axes;
        }

        Vector3 LeastOfEach(const Vector3& a, const Vector3& b)
        {
            return Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
        }

        Vector3 GreatestOfEach(const Vector3& a, const Vector3& b)
        {
            return Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
        }

        // The rays' boxes, from the corners in leaf order. Children follow
        // their parent, so going backwards meets both before it; the least
        // and greatest of floats are exact, so each box holds its corners
        // with nothing to spare.
        std::vector<Detail::MeshTree::RayNode> FitRayNodes(const std::vector<Detail::MeshTree::Node>& nodes,
                                                           const std::vector<Corners>& corners)
        {
            std::vector<Detail::MeshTree::RayNode> rayNodes(nodes.size());
            for (std::size_t index = nodes.size(); index-- > 0;)
            {
                const Detail::MeshTree::Node& node = nodes[index];
                Detail::MeshTree::RayNode& rayNode = rayNodes[index];
                rayNode.firstOrSecondChild = node.firstOrSecondChild;
                rayNode.triangleCount = node.triangleCount;
                if (!node.isLeaf)
                {
                    const Detail::MeshTree::RayNode& first = rayNodes[index + 1];
                    const Detail::MeshTree::RayNode& second = rayNodes[node.firstOrSecondChild];
                    rayNode.lower = LeastOfEach(first.lower, second.lower);
                    rayNode.upper = GreatestOfEach(first.upper, second.upper);
                    continue;
                }
                if (node.triangleCount == 0)
                {
                    continue;
                }
                rayNode.lower = corners[node.firstOrSecondChild][0];
                rayNode.upper = rayNode.lower;
                for (std::uint32_t position = node.firstOrSecondChild;
                     position < node.firstOrSecondChild + node.triangleCount; ++position)
                {
                    for (const Vector3& corner : corners[position])
                    {
                        rayNode.lower = LeastOfEach(rayNode.lower, corner);
                        rayNode.upper = GreatestOfEach(rayNode.upper, corner);
                    }
                }
            }
            return rayNodes;
        }

        struct Builder
        {
            const std::vector<Corners>& corners;
            std::vector<Vector3> centroids;
            std::vector<std::uint32_t> order;
            std::vector<Detail::MeshTree::Node>& nodes;
            MeshVolume volume;
            std::size_t leafCapacity;
            std::size_t depth = 0;

            void FitNode(Detail::MeshTree::Node& node, const std::size_t begin, const std::size_t end) const
            {
                const VertexRun run(corners, order, begin, end);
                if (volume == MeshVolume::AxisAlignedBox)
                {
                    FitBox(run, ModelAxes(), node);
                }
                else
                {
                    FitTightBox(run, node);
                }
            }

            // Builds the subtree over order[begin, end) and returns its
            // node's index; recursion is as deep as the tree.
            std::size_t BuildNode(const std::size_t begin, const std::size_t end, const std::size_t level)
            {
                depth = std::max(depth, level);
                const std::size_t index = nodes.size();
                nodes.emplace_back();
                FitNode(nodes[index], begin, end);
                const std::size_t count = end - begin;
                if (count <= leafCapacity)
                {
                    // In input order: the split below leaves each side's order
                    // to the standard library, and queries visit a leaf's
                    // triangles in this order.
                    std::sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
                              order.begin() + static_cast<std::ptrdiff_t>(end));
                    nodes[index].firstOrSecondChild = static_cast<std::uint32_t>(begin);
                    nodes[index].triangleCount = static_cast<std::uint32_t>(count);
                    return index;
                }
                const int axis = WidestCentroidAxis(begin, end);
                const std::size_t middle = begin + count / 2;
                std::nth_element(order.begin() + static_cast<std::ptrdiff_t>(begin),
                                 order.begin() + static_cast<std::ptrdiff_t>(middle),
                                 order.begin() + static_cast<std::ptrdiff_t>(end),
                                 [&](const std::uint32_t left, const std::uint32_t right) {
                                     // Ties go by input index, so that the side
                                     // a triangle falls on is the same with
                                     // every standard library.
                                     const float leftValue = Component(centroids[left], axis);
                                     const float rightValue = Component(centroids[right], axis);
                                     return leftValue < rightValue || (leftValue == rightValue && left < right);
                                 });
                nodes[index].isLeaf = false;
                BuildNode(begin, middle, level + 1);
                const std::size_t second = BuildNode(middle, end, level + 1);
                nodes[index].firstOrSecondChild = static_cast<std::uint32_t>(second);
                return index;
            }

            int WidestCentroidAxis(const std::size_t begin, const std::size_t end) const
            {
                Vector3 low = centroids[order[begin]];
                Vector3 high = low;
                for (std::size_t index = begin; index < end; ++index)
                {
                    const Vector3& centroid = centroids[order[index]];
                    low =
                        Vector3(std::min(low.x, centroid.x), std::min(low.y, centroid.y), std::min(low.z, centroid.z));
                    high = Vector3(std::max(high.x, centroid.x), std::max(high.y, centroid.y),
                                   std::max(high.z, centroid.z));
                }
                const Vector3 spread = high - low;
                if (spread.x >= spread.y && spread.x >= spread.z)
                {
                    return 0;
                }
                return spread.y >= spread.z ? 1 : 2;
            }
        };
    }

    MeshShape::MeshShape(const std::vector<Triangle<Vector3>>& triangles, const MeshVolume volume,
                         const std::size_t leafCapacity)
        : volume(volume)
        , tree(std::make_unique<Detail::MeshTree>())
    {
        corners.reserve(triangles.size());
        for (const Triangle<Vector3>& triangle : triangles)
        {
            corners.push_back({triangle[0], triangle[1], triangle[2]});
            RequireRepresentable(corners.back(), corners.size() - 1);
        }
        Build(leafCapacity);
    }

    MeshShape::MeshShape(const std::vector<Vector3>& vertices, const std::vector<std::array<std::uint32_t, 3>>& faces,
                         const MeshVolume volume, const std::size_t leafCapacity)
        : volume(volume)
        , tree(std::make_unique<Detail::MeshTree>())
    {
        corners.reserve(faces.size());
        for (const std::array<std::uint32_t, 3>& face : faces)
        {
            for (const std::uint32_t vertex : face)
            {
                if (vertex >= vertices.size())
                {
                    throw std::invalid_argument("MeshShape: face " + std::to_string(corners.size()) +
                                                " refers to vertex " + std::to_string(vertex) + " of " +
                                                std::to_string(vertices.size()));
                }
            }
            corners.push_back({vertices[face[0]], vertices[face[1]], vertices[face[2]]});
            RequireRepresentable(corners.back(), corners.size() - 1);
        }
        Build(leafCapacity);
    }

    MeshShape::MeshShape(const MeshShape& other)
        : volume(other.volume)
        , tree(std::make_unique<Detail::MeshTree>(*other.tree))
        , corners(other.corners)
        , inputIndices(other.inputIndices)
        , positions(other.positions)
        , supportPoints(other.supportPoints)
        , reach(other.reach)
        , depth(other.depth)
    {
    }

    MeshShape& MeshShape::operator=(const MeshShape& other)
    {
        if (this != &other)
        {
            *this = MeshShape(other);
        }
        return *this;
    }

    MeshShape::MeshShape(MeshShape&& other) noexcept = default;
    MeshShape& MeshShape::operator=(MeshShape&& other) noexcept = default;
    MeshShape::~MeshShape() = default;

    const Vector3& MeshShape::Corner(const std::size_t triangle, const std::size_t corner) const
    {
        return corners[positions[triangle]][corner];
    }

    void MeshShape::Build(const std::size_t leafCapacity)
    {
        if (corners.size() >= std::numeric_limits<std::uint32_t>::max())
        {
            throw std::invalid_argument("MeshShape: more triangles than 32-bit numbers can name");
        }
        Builder builder{corners, {}, {}, tree->nodes, volume, std::max<std::size_t>(leafCapacity, 1)};
        builder.centroids.reserve(corners.size());
        for (const Corners& triangle : corners)
        {
            builder.centroids.push_back((triangle[0] + triangle[1] + triangle[2]) / 3.0f);
        }
        builder.order.resize(corners.size());
        std::iota(builder.order.begin(), builder.order.end(), 0U);
        // Median splits halve the triangles at every level.
        tree->nodes.reserve(2 * corners.size() + 1);
        builder.BuildNode(0, corners.size(), 0);
        depth = builder.depth;

        const VertexRun everything(corners, builder.order, 0, corners.size());
        FitTightBox(everything, tree->hull);

        std::vector<Corners> leafOrder;
        leafOrder.reserve(corners.size());
        positions.resize(corners.size());
        for (std::size_t position = 0; position < builder.order.size(); ++position)
        {
            leafOrder.push_back(corners[builder.order[position]]);
            positions[builder.order[position]] = static_cast<std::uint32_t>(position);
        }
        corners = std::move(leafOrder);
        inputIndices = std::move(builder.order);
        tree->rayNodes = FitRayNodes(tree->nodes, corners);

        for (const Corners& triangle : corners)
        {
            supportPoints.insert(supportPoints.end(), triangle.begin(), triangle.end());
            for (const Vector3& corner : triangle)
            {
                reach = std::max(reach, DistanceFromOrigin(corner));
            }
        }
        std::sort(supportPoints.begin(), supportPoints.end());
        supportPoints.erase(std::unique(supportPoints.begin(), supportPoints.end(),
                                        [](const Vector3& a, const Vector3& b) { return a.PreciselyEqualTo(b); }),
                            supportPoints.end());
        if (supportPoints.size() > Detail::MeshTree::MAX_SUPPORT_POINTS)
        {
            supportPoints = {};
        }
        else
        {
            supportPoints.shrink_to_fit();
        }
    }

    namespace
    {
        using Node = Detail::MeshTree::Node;

        std::string Named(const char* kind, const std::size_t index)
        {
            return std::string(kind) + " " + std::to_string(index);
        }

        std::string ValidateOrder(const std::vector<Corners>& corners, const std::vector<std::uint32_t>& inputIndices,
                                  const std::vector<std::uint32_t>& positions)
        {
            if (inputIndices.size() != corners.size() || positions.size() != corners.size())
            {
                return "the leaf order, the input numbers and the positions differ in length";
            }
            for (std::size_t position = 0; position < inputIndices.size(); ++position)
            {
                const std::uint32_t input = inputIndices[position];
                if (input >= positions.size() || positions[input] != position)
                {
                    return "leaf-order position " + std::to_string(position) + " and the position of its input " +
                           Named("triangle", input) + " are not inverse";
                }
            }
            return {};
        }

        // The deepest level whose median splits can still leave more than
        // one triangle: ceil(log2 count).
        std::size_t MedianSplitDepthBound(const std::size_t count)
        {
            std::size_t bound = 0;
            while ((std::size_t{1} << bound) < count)
            {
                ++bound;
            }
            return bound;
        }

        // Walks the tree depth first from the root, calling visit(index,
        // ancestors) for every node, ancestors running from the root to the
        // node itself. Stops at the first message a link check or visit
        // returns.
        template <typename Visit>
        std::string WalkTree(const std::vector<Node>& nodes, const Visit& visit)
        {
            if (nodes.empty())
            {
                return "the tree has no root";
            }
            std::vector<bool> seen(nodes.size(), false);
            std::vector<std::size_t> ancestors;
            std::vector<std::pair<std::size_t, std::size_t>> pending{{0, 0}};
            while (!pending.empty())
            {
                const auto [index, level] = pending.back();
                pending.pop_back();
                if (index >= nodes.size() || seen[index])
                {
                    return Named("node", index) + " is past the nodes or reached twice";
                }
                seen[index] = true;
                ancestors.resize(level);
                ancestors.push_back(index);
                std::string message = visit(index, ancestors);
                if (!message.empty())
                {
                    return message;
                }
                const Node& node = nodes[index];
                if (!node.isLeaf)
                {
                    // The second child follows the first child's subtree.
                    if (node.firstOrSecondChild <= index + 1 || node.triangleCount != 0)
                    {
                        return "internal " + Named("node", index) + " has a second child before its first or holds "
                                                                      "triangles";
                    }
                    pending.emplace_back(node.firstOrSecondChild, level + 1);
                    pending.emplace_back(index + 1, level + 1);
                }
            }
            if (std::find(seen.begin(), seen.end(), false) != seen.end())
            {
                return "some node is not in the tree";
            }
            return {};
        }

        // Leaves in depth-first order hold consecutive runs that cover the
        // leaf order, and the deepest of them is at depth.
        std::string ValidateLeaves(const std::vector<Node>& nodes, const std::size_t triangleCount,
                                   const std::size_t depth)
        {
            std::size_t covered = 0;
            std::size_t deepest = 0;
            std::string message = WalkTree(nodes, [&](const std::size_t index, const std::vector<std::size_t>& path) {
                const Node& node = nodes[index];
                if (!node.isLeaf)
                {
                    return std::string();
                }
                deepest = std::max(deepest, path.size() - 1);
                if (node.firstOrSecondChild != covered || (node.triangleCount == 0 && triangleCount != 0))
                {
                    return "leaf " + Named("node", index) + " does not take up the leaf order at position " +
                           std::to_string(covered);
                }
                covered += node.triangleCount;
                return covered > triangleCount ? "leaf " + Named("node", index) + " reaches past the triangles"
                                               : std::string();
            });
            if (!message.empty())
            {
                return message;
            }
            if (covered != triangleCount)
            {
                return "the leaves hold " + std::to_string(covered) + " of " + std::to_string(triangleCount) +
                       " triangles";
            }
            if (deepest != depth || depth > MedianSplitDepthBound(triangleCount))
            {
                return "the depth " + std::to_string(depth) + " is not the deepest leaf's " +
                       std::to_string(deepest) + " or exceeds the median-split bound " +
                       std::to_string(MedianSplitDepthBound(triangleCount));
            }
            return {};
        }

        double ReachTolerance(const Node& node)
        {
            return FLOAT_BASE_TOLERANCE *
                   std::max(1.0, static_cast<double>(DistanceFromOrigin(node.sphereCentre)) + node.sphereRadius);
        }

        // In double, so that the corners of a shape reaching towards the
        // largest float are checked without overflow.
        bool Encloses(const Node& node, const Vector3& point)
        {
            const double tolerance = ReachTolerance(node);
            const double offset[3] = {static_cast<double>(point.x) - node.sphereCentre.x,
                                      static_cast<double>(point.y) - node.sphereCentre.y,
                                      static_cast<double>(point.z) - node.sphereCentre.z};
            const double distance = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
            if (distance > node.sphereRadius + tolerance)
            {
                return false;
            }
            const float halfExtents[3] = {node.halfExtents.x, node.halfExtents.y, node.halfExtents.z};
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                const Vector3& direction = node.axes[axis];
                const double along = offset[0] * direction.x + offset[1] * direction.y + offset[2] * direction.z;
                if (std::fabs(along) > halfExtents[axis] + tolerance)
                {
                    return false;
                }
            }
            return true;
        }

        // Unit and orthogonal within FLOAT_BASE_TOLERANCE; the model axes
        // exactly where they must be.
        std::string ValidateAxes(const Node& node, const bool modelAxes, const std::string& where)
        {
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                const Vector3& direction = node.axes[axis];
                const Vector3& next = node.axes[(axis + 1) % 3];
                if (std::fabs(direction.norm() - 1.0f) > FLOAT_BASE_TOLERANCE ||
                    std::fabs(direction.dot(next)) > FLOAT_BASE_TOLERANCE)
                {
                    return "the axes of " + where + " are not orthonormal";
                }
            }
            if (modelAxes && !(node.axes[0].PreciselyEqualTo(Vector3::XAxis()) &&
                               node.axes[1].PreciselyEqualTo(Vector3::YAxis()) &&
                               node.axes[2].PreciselyEqualTo(Vector3::ZAxis())))
            {
                return "the axis-aligned box of " + where + " is turned";
            }
            return {};
        }

        std::string ValidateVolumes(const std::vector<Node>& nodes, const std::vector<Corners>& corners,
                                    const bool modelAxes)
        {
            return WalkTree(nodes, [&](const std::size_t index, const std::vector<std::size_t>& path) {
                const Node& leaf = nodes[index];
                if (!leaf.isLeaf || leaf.triangleCount == 0)
                {
                    return std::string();
                }
                for (std::size_t position = leaf.firstOrSecondChild;
                     position < leaf.firstOrSecondChild + leaf.triangleCount; ++position)
                {
                    for (const std::size_t above : path)
                    {
                        std::string message = ValidateAxes(nodes[above], modelAxes, Named("node", above));
                        for (std::size_t corner = 0; message.empty() && corner < 3; ++corner)
                        {
                            if (!Encloses(nodes[above], corners[position][corner]))
                            {
                                message = "the volumes of " + Named("node", above) + " do not enclose corner " +
                                          std::to_string(corner) + " of leaf-order position " +
                                          std::to_string(position);
                            }
                        }
                        if (!message.empty())
                        {
                            return message;
                        }
                    }
                }
                return std::string();
            });
        }

        bool InsideRayBox(const Detail::MeshTree::RayNode& rayNode, const Vector3& point)
        {
            return rayNode.lower.x <= point.x && point.x <= rayNode.upper.x && rayNode.lower.y <= point.y &&
                   point.y <= rayNode.upper.y && rayNode.lower.z <= point.z && point.z <= rayNode.upper.z;
        }

        // The rays' nodes copy the links of the nodes and their boxes hold
        // every corner below them, with no tolerance: they are exact.
        std::string ValidateRayNodes(const std::vector<Node>& nodes,
                                     const std::vector<Detail::MeshTree::RayNode>& rayNodes,
                                     const std::vector<Corners>& corners)
        {
            if (rayNodes.size() != nodes.size())
            {
                return "the rays' nodes are not as many as the nodes";
            }
            for (std::size_t index = 0; index < nodes.size(); ++index)
            {
                if (rayNodes[index].firstOrSecondChild != nodes[index].firstOrSecondChild ||
                    rayNodes[index].triangleCount != nodes[index].triangleCount)
                {
                    return "the ray box of " + Named("node", index) + " has other links than the node";
                }
            }
            return WalkTree(nodes, [&](const std::size_t index, const std::vector<std::size_t>& path) {
                const Node& leaf = nodes[index];
                if (!leaf.isLeaf)
                {
                    return std::string();
                }
                for (std::size_t position = leaf.firstOrSecondChild;
                     position < leaf.firstOrSecondChild + leaf.triangleCount; ++position)
                {
                    for (const std::size_t above : path)
                    {
                        for (std::size_t corner = 0; corner < 3; ++corner)
                        {
                            if (!InsideRayBox(rayNodes[above], corners[position][corner]))
                            {
                                return "the ray box of " + Named("node", above) + " does not hold corner " +
                                       std::to_string(corner) + " of leaf-order position " + std::to_string(position);
                            }
                        }
                    }
                }
                return std::string();
            });
        }

        std::string ValidateHull(const Node& hull, const std::vector<Corners>& corners, const float reach)
        {
            float farthest = 0.0f;
            for (std::size_t position = 0; position < corners.size(); ++position)
            {
                for (const Vector3& corner : corners[position])
                {
                    if (!Encloses(hull, corner))
                    {
                        return "the hull does not enclose leaf-order position " + std::to_string(position);
                    }
                    farthest = std::max(farthest, DistanceFromOrigin(corner));
                }
            }
            if (reach != farthest)
            {
                return "the reach " + std::to_string(reach) + " is not the farthest corner's distance " +
                       std::to_string(farthest);
            }
            return {};
        }

        std::string ValidateSupportPoints(const std::vector<Vector3>& supportPoints,
                                          const std::vector<Corners>& corners)
        {
            std::vector<Vector3> distinct;
            for (const Corners& triangle : corners)
            {
                distinct.insert(distinct.end(), triangle.begin(), triangle.end());
            }
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end(),
                                       [](const Vector3& a, const Vector3& b) { return a.PreciselyEqualTo(b); }),
                           distinct.end());
            if (distinct.size() > Detail::MeshTree::MAX_SUPPORT_POINTS)
            {
                distinct.clear();
            }
            const bool same = std::equal(distinct.begin(), distinct.end(), supportPoints.begin(), supportPoints.end(),
                                         [](const Vector3& a, const Vector3& b) { return a.PreciselyEqualTo(b); });
            return same ? std::string() : "the support points are not the distinct corners";
        }
    }

    std::string MeshShape::Validate() const
    {
        std::string message = ValidateOrder(corners, inputIndices, positions);
        if (message.empty())
        {
            message = ValidateLeaves(tree->nodes, corners.size(), depth);
        }
        if (message.empty())
        {
            message = ValidateVolumes(tree->nodes, corners, volume == MeshVolume::AxisAlignedBox);
        }
        if (message.empty())
        {
            message = ValidateRayNodes(tree->nodes, tree->rayNodes, corners);
        }
        if (message.empty())
        {
            message = ValidateHull(tree->hull, corners, reach);
        }
        if (message.empty())
        {
            message = ValidateSupportPoints(supportPoints, corners);
        }
        return message;
    }
}
