/*
 * Builds a shape's search structures from triangles, given either as a list or as indexed
 * vertices, after checking that every corner is finite and that its distance from the origin fits
 * in a float. Build fits a binary tree of boxes and spheres by median splits, then stores the
 * corners in that tree's leaf order, keeping inputIndices (position to input number) and positions
 * (input number to position) as inverses. Over the reordered corners it then builds a four-wide
 * ray tree by the surface-area heuristic, a hull, the reach and the distinct support points.
 * Validate rederives each of these rules in turn and returns the first one broken, or an empty
 * string.
 */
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
            // Widened before squaring: a coordinate of 1e20 squares to 1e40, beyond any float but
            // well within a double, and its root rounds back to 1e20.
            const double x = v.x;
            const double y = v.y;
            const double z = v.z;
            return static_cast<float>(std::sqrt(x * x + y * y + z * z));
        }

        // Every query widens its volumes by the shapes' reach, so a shape
        // whose reach is not a float would be one no query can place.
        void RequireRepresentable(const Corners& corners, const std::size_t triangle)
        {
            // Checked before the distance, so the distance test below only ever sees finite
            // coordinates.
            if (!corners[0].isFinite() || !corners[1].isFinite() || !corners[2].isFinite())
            {
                throw std::invalid_argument("MeshShape: triangle " + std::to_string(triangle) +
                                            " has a NaN or infinite coordinate");
            }
            // Finite coordinates can still lie too far out: the corner (3e38, 3e38, 0) has a
            // distance of about 4.2e38, past the largest float, and is rejected here.
            for (const Vector3& corner : corners)
            {
                if (!std::isfinite(DistanceFromOrigin(corner)))
                {
                    throw std::invalid_argument("MeshShape: triangle " + std::to_string(triangle) +
                                                " has a corner whose distance from the origin overflows a float");
                }
            }
        }

        // Axis 0 is x and 1 is y; any other value gives z.
        float Component(const Vector3& v, const int axis)
        {
            return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
        }

        // The vertices of a run of triangles, visited without copying.
        class VertexRun
        {
        public:
            // Holds references only, so it must not outlive the corners and order it was made
            // from; it covers the triangles order[begin] to order[end - 1].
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
                // Each triangle gives its three corners, so a vertex shared by several triangles
                // of the run is visited once for each of them.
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
            // Start past every value, so the first vertex sets both ends; with no vertices they
            // stay crossed, low above high.
            double low[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::max()};
            double high[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::max()};
            run.ForEach([&](const Vector3& vertex) {
                for (int axis = 0; axis < 3; ++axis)
                {
                    // The vertex's coordinate along this axis: its dot product with the axis,
                    // which is given in model coordinates.
                    const double along = axes[axis][0] * vertex.x + axes[axis][1] * vertex.y + axes[axis][2] * vertex.z;
                    low[axis] = std::min(low[axis], along);
                    high[axis] = std::max(high[axis], along);
                }
            });
            // An empty run leaves low above high on every axis at once, so testing one axis is
            // enough; the node then keeps whatever it held.
            if (low[0] > high[0])
            {
                return;
            }
            double centre[3] = {0.0, 0.0, 0.0};
            double half[3];
            for (int axis = 0; axis < 3; ++axis)
            {
                // Middle and half-extent are measured along the axis; adding middle times the axis
                // for all three axes turns the box centre back into model coordinates. With model
                // axes, x from -1 to 3 gives middle 1 and half-extent 2.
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
            // The sphere is centred on the box centre rather than fitted on its own, so Encloses
            // can measure both tests from one point.
            node.sphereCentre =
                Vector3(static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2]));
            node.halfExtents =
                Vector3(static_cast<float>(half[0]), static_cast<float>(half[1]), static_cast<float>(half[2]));
            // The radius is the distance from the box centre to the farthest vertex, so the sphere
            // holds every vertex of the run.
            double squaredRadius = 0.0;
            run.ForEach([&](const Vector3& vertex) {
                const double dx = vertex.x - centre[0];
                const double dy = vertex.y - centre[1];
                const double dz = vertex.z - centre[2];
                squaredRadius = std::max(squaredRadius, dx * dx + dy * dy + dz * dz);
            });
            node.sphereRadius = static_cast<float>(std::sqrt(squaredRadius));
        }

        // Rows are the x, y and z directions; FitBox reads each row as one axis.
        std::array<std::array<double, 3>, 3> ModelAxes()
        {
            return {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
        }

        // Declared ahead because FitTightBox below calls it.
        std::array<std::array<double, 3>, 3> PrincipalAxes(const VertexRun& run);

        // Half the box's surface area: unlike its volume, it still tells
        // apart the flat boxes of flat triangle sets.
        double BoxArea(const Detail::MeshTree::Node& node)
        {
            // Half-extents (2, 1, 0), a flat box, give 2 × 1 + 1 × 0 + 0 × 2 = 2, where the volume
            // would be 0 for every flat box alike.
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
            // The model-axes box is kept only when its area is strictly smaller, so on a tie the
            // principal-axes box stays.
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
            // Vertices are counted once per triangle using them, so a vertex shared by many
            // triangles pulls the mean and the covariance more.
            double mean[3] = {0.0, 0.0, 0.0};
            double count = 0.0;
            run.ForEach([&](const Vector3& vertex) {
                mean[0] += vertex.x;
                mean[1] += vertex.y;
                mean[2] += vertex.z;
                count += 1.0;
            });
            // No vertices: there is nothing to measure, and the model axes serve.
            if (count == 0.0)
            {
                return ModelAxes();
            }
            for (double& component : mean)
            {
                component /= count;
            }
            // The sums are not divided by the count; scaling the matrix changes its eigenvalues
            // but not its eigenvectors, which are all that is used.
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
            // Column axis of the eigenvector matrix becomes row axis of the result, the layout
            // FitBox reads.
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

        // Component by component, so the result can mix coordinates of both points, as a box
        // corner does.
        Vector3 LeastOfEach(const Vector3& a, const Vector3& b)
        {
            return Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
        }

        Vector3 GreatestOfEach(const Vector3& a, const Vector3& b)
        {
            return Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
        }

        // The rays' tree by the surface-area heuristic (MacDonald and Booth):
        // a ray that meets a box meets a part of it about in proportion to
        // the part's surface area, so a split costs one node test plus each
        // side's triangle tests weighted by its share of the area. The
        // candidate splits are binned along each axis of the triangles'
        // centres (Wald, "On fast construction of SAH-based bounding volume
        // hierarchies"). A node takes up to four children by splitting the
        // largest of its parts again, and a part becomes a leaf when its
        // triangles cost less than any split.
        class RayTreeBuilder
        {
        public:
            // Precomputes, for each triangle by leaf-order position, its box and the centre of
            // that box; every split afterwards reads only these.
            RayTreeBuilder(const std::vector<Corners>& corners, Detail::MeshTree& tree) : corners(corners), tree(tree)
            {
                boxes.reserve(corners.size());
                centres.reserve(corners.size());
                for (const Corners& triangle : corners)
                {
                    // Starts from the first corner rather than from an empty box, so the box is
                    // exactly the corners' float bounds.
                    Box box{triangle[0], triangle[0]};
                    box.Add(triangle[1]);
                    box.Add(triangle[2]);
                    boxes.push_back(box);
                    // Halves first: the sum of two coordinates near the
                    // largest float would overflow.
                    centres.push_back(box.lower * 0.5f + box.upper * 0.5f);
                }
            }

            // Fills tree.rayTriangles and tree.rayNodes, root first at index 0.
            void Build()
            {
                // The ray tree's triangle list starts as 0 to n - 1 and is reordered in place by
                // Split, so each leaf slot names a run of it.
                std::vector<std::uint32_t>& order = tree.rayTriangles;
                order.resize(corners.size());
                std::iota(order.begin(), order.end(), 0U);
                tree.rayNodes.clear();
                // A capacity hint only; emplace_back grows rayNodes past it when needed.
                tree.rayNodes.reserve(corners.size() / 2 + 1);
                // An empty shape gives an empty root part, and the root then gets no children.
                BuildNode(MakePart(0, corners.size(), 0), 0);
                tree.rayNodes.shrink_to_fit();
            }

        private:
            // A triangle test against one node test of four boxes: the
            // triangles are placed and tested in double, the boxes in float.
            static constexpr double TRIANGLE_COST = 2.0;
            static constexpr double NODE_COST = 1.0;
            // Sixteen bins give fifteen candidate boundaries along each axis.
            static constexpr std::size_t BIN_COUNT = 16;
            // A part of more than four triangles always splits, whatever the costs say.
            static constexpr std::size_t MAX_LEAF_SIZE = 4;

            // Lower and upper corners of an axis-aligned box in model coordinates.
            struct Box
            {
                Vector3 lower;
                Vector3 upper;

                void Add(const Vector3& point)
                {
                    lower = LeastOfEach(lower, point);
                    upper = GreatestOfEach(upper, point);
                }

                void Add(const Box& other)
                {
                    lower = LeastOfEach(lower, other.lower);
                    upper = GreatestOfEach(upper, other.upper);
                }

                // In double: the area of a box near the largest float
                // overflows a float.
                [[nodiscard]] double HalfArea() const
                {
                    // Widening before subtracting also keeps upper − lower from overflowing when
                    // the two ends lie near opposite largest floats.
                    const double x = static_cast<double>(upper.x) - lower.x;
                    const double y = static_cast<double>(upper.y) - lower.y;
                    const double z = static_cast<double>(upper.z) - lower.z;
                    return x * y + y * z + z * x;
                }
            };

            // Lower at +infinity and upper at −infinity, so the first Add takes the added box or
            // point exactly.
            static Box EmptyBox()
            {
                const float infinity = std::numeric_limits<float>::infinity();
                return {Vector3(infinity, infinity, infinity), Vector3(-infinity, -infinity, -infinity)};
            }

            // rayTriangles[begin, end): their boxes' union, and how to split
            // them if they are better split.
            struct Part
            {
                std::size_t begin = 0;
                std::size_t end = 0;
                Box box;
                // Whether the part becomes a further node rather than a leaf run in its parent's
                // slot.
                bool splits = false;
                // By the median along axis when byMedian, otherwise into the
                // centres in bins below splitBin and those from it on.
                bool byMedian = false;
                int axis = 0;
                std::size_t splitBin = 0;
                float binLower = 0.0f;
                double binScale = 0.0;
            };

            // The centre's offset from binLower along the part's axis, scaled and floored, then
            // clamped into 0 to 15. With binLower 0 and extent 8, binScale is 2: a centre at 3.2
            // falls in bin 6, and one at 8, the top edge, gives 16 and is clamped to 15.
            [[nodiscard]] std::size_t BinOf(const Part& part, const std::uint32_t triangle) const
            {
                const double offset =
                    static_cast<double>(Component(centres[triangle], part.axis)) - static_cast<double>(part.binLower);
                const double bin = std::floor(offset * part.binScale);
                return static_cast<std::size_t>(std::clamp(bin, 0.0, static_cast<double>(BIN_COUNT - 1)));
            }

            // Measures the triangles of rayTriangles[begin, end) and decides whether and how they
            // split; level counts the splits above the part and bounds how long the heuristic is
            // used.
            Part MakePart(const std::size_t begin, const std::size_t end, const std::size_t level) const
            {
                const std::vector<std::uint32_t>& order = tree.rayTriangles;
                Part part;
                part.begin = begin;
                part.end = end;
                part.box = EmptyBox();
                Box centreBox = EmptyBox();
                for (std::size_t index = begin; index < end; ++index)
                {
                    part.box.Add(boxes[order[index]]);
                    centreBox.Add(centres[order[index]]);
                }
                const std::size_t count = end - begin;
                // No triangle, or one, cannot be split: splits stays false and the part is a leaf.
                if (count <= 1)
                {
                    return part;
                }
                const Vector3 spread = centreBox.upper - centreBox.lower;
                // The axis of the widest spread of centres; ties go to x, then y.
                part.axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
                // Past the heuristic's depth, or with every centre in one
                // point, halving bounds the depth.
                if (level >= Detail::MeshTree::MAX_RAY_HEURISTIC_DEPTH || !(Component(spread, part.axis) > 0.0f))
                {
                    // Halving needs no bins: the triangles are cut at the median centre along
                    // part.axis.
                    part.splits = true;
                    part.byMedian = true;
                    return part;
                }
                // Sum of half-area times triangle count over both sides of the best boundary; it
                // stays infinite while no boundary has triangles on both sides.
                double bestCost = std::numeric_limits<double>::infinity();
                for (int axis = 0; axis < 3; ++axis)
                {
                    const double lower = Component(centreBox.lower, axis);
                    const double extent = static_cast<double>(Component(centreBox.upper, axis)) - lower;
                    // Along an axis where every centre is equal there is nothing to bin; the
                    // negated test also skips a NaN extent.
                    if (!(extent > 0.0))
                    {
                        continue;
                    }
                    // A copy carrying this axis's bins, so BinOf can be used before the axis is
                    // chosen.
                    Part candidate = part;
                    candidate.axis = axis;
                    candidate.binLower = Component(centreBox.lower, axis);
                    candidate.binScale = static_cast<double>(BIN_COUNT) / extent;
                    std::array<Box, BIN_COUNT> binBoxes;
                    binBoxes.fill(EmptyBox());
                    std::array<std::size_t, BIN_COUNT> binCounts{};
                    for (std::size_t index = begin; index < end; ++index)
                    {
                        const std::size_t bin = BinOf(candidate, order[index]);
                        binBoxes[bin].Add(boxes[order[index]]);
                        ++binCounts[bin];
                    }
                    // The cost of the triangles below each boundary, then
                    // of those above it added to it.
                    std::array<double, BIN_COUNT> costs{};
                    Box below = EmptyBox();
                    std::size_t countBelow = 0;
                    // costs[bin] is for the boundary below bin: bins 0 to bin − 1 lie below it.
                    // costs[0] is never used, since a boundary at 0 would leave nothing below.
                    for (std::size_t bin = 1; bin < BIN_COUNT; ++bin)
                    {
                        below.Add(binBoxes[bin - 1]);
                        countBelow += binCounts[bin - 1];
                        costs[bin] = countBelow == 0 ? std::numeric_limits<double>::infinity()
                                                     : below.HalfArea() * static_cast<double>(countBelow);
                    }
                    Box above = EmptyBox();
                    std::size_t countAbove = 0;
                    // Sweeps down so above holds bins bin to 15. For example, 4 triangles below
                    // with half-area 3 and 6 above with half-area 5 cost 4 × 3 + 6 × 5 = 42.
                    for (std::size_t bin = BIN_COUNT - 1; bin > 0; --bin)
                    {
                        above.Add(binBoxes[bin]);
                        countAbove += binCounts[bin];
                        const double cost =
                            countAbove == 0 ? std::numeric_limits<double>::infinity()
                                            : costs[bin] + above.HalfArea() * static_cast<double>(countAbove);
                        // Strictly less: among equal costs the earlier axis wins, and within an
                        // axis the higher boundary, which the downward sweep reaches first.
                        if (cost < bestCost)
                        {
                            bestCost = cost;
                            part.axis = axis;
                            part.splitBin = bin;
                            part.binLower = candidate.binLower;
                            part.binScale = candidate.binScale;
                        }
                    }
                }
                // Costs are relative to the part's own half-area. Four triangles split 2 and 2,
                // each side of half-area 2 in a part of half-area 8, give bestCost 8, splitCost 1
                // + 2 × 8 / 8 = 3 and leafCost 8, so the part splits.
                const double area = part.box.HalfArea();
                const double splitCost = NODE_COST + TRIANGLE_COST * bestCost / area;
                const double leafCost = TRIANGLE_COST * static_cast<double>(count);
                // A NaN split cost, as from a part whose box has zero half-area, fails the
                // comparison and so counts as splitting.
                part.splits = count > MAX_LEAF_SIZE || !(leafCost <= splitCost);
                // Centres all in one bin leave no split by bins: halve them.
                part.byMedian = bestCost == std::numeric_limits<double>::infinity();
                return part;
            }

            // Reorders the part's triangles and returns where the second
            // half begins, never at either end.
            std::size_t Split(const Part& part)
            {
                std::vector<std::uint32_t>& order = tree.rayTriangles;
                const auto first = order.begin() + static_cast<std::ptrdiff_t>(part.begin);
                const auto last = order.begin() + static_cast<std::ptrdiff_t>(part.end);
                // The chosen boundary had triangles on both sides when it was costed, so the
                // partition leaves neither side empty.
                if (!part.byMedian)
                {
                    const auto middle = std::partition(
                        first, last, [&](const std::uint32_t triangle) { return BinOf(part, triangle) < part.splitBin; });
                    return static_cast<std::size_t>(middle - order.begin());
                }
                // Splits are only made of two or more triangles, so middle lies strictly inside:
                // begin 10 and end 15 give middle 12, two triangles below and three above.
                const std::size_t middle = part.begin + (part.end - part.begin) / 2;
                std::nth_element(first, order.begin() + static_cast<std::ptrdiff_t>(middle), last,
                                 [&](const std::uint32_t left, const std::uint32_t right) {
                                     const float leftValue = Component(centres[left], part.axis);
                                     const float rightValue = Component(centres[right], part.axis);
                                     // Ties on the centre go by position, so the cut is the same
                                     // with every standard library.
                                     return leftValue < rightValue || (leftValue == rightValue && left < right);
                                 });
                return middle;
            }

            // Adds one node for the part and returns its index. The part is split, always taking
            // the splitting part of largest half-area, until WIDTH parts are made or none splits;
            // each part then fills one slot, as a leaf run or as a child node built after it.
            std::uint32_t BuildNode(const Part& whole, const std::size_t level)
            {
                const std::size_t index = tree.rayNodes.size();
                // Taking the index before recursing puts each parent before all its children,
                // which RayTreeCheck requires.
                tree.rayNodes.emplace_back();
                // Only the first entry is the whole; the others are filled as parts split.
                std::array<Part, Detail::MeshTree::RayNode::WIDTH> parts{whole};
                // An empty whole yields a node with no children: the root of an empty shape, the
                // only node RayTreeCheck lets have none.
                std::size_t partCount = whole.end > whole.begin ? 1 : 0;
                while (partCount < parts.size())
                {
                    // parts.size() stands for no part found.
                    std::size_t largest = parts.size();
                    for (std::size_t part = 0; part < partCount; ++part)
                    {
                        if (parts[part].splits &&
                            (largest == parts.size() || parts[part].box.HalfArea() > parts[largest].box.HalfArea()))
                        {
                            largest = part;
                        }
                    }
                    if (largest == parts.size())
                    {
                        break;
                    }
                    // A copy, since its slot is overwritten with the first half just below.
                    const Part split = parts[largest];
                    const std::size_t middle = Split(split);
                    // The first half takes the split part's slot and the second goes to the next
                    // free one; both are a level deeper, since level counts splits, not nodes.
                    parts[largest] = MakePart(split.begin, middle, level + 1);
                    parts[partCount++] = MakePart(middle, split.end, level + 1);
                }
                tree.rayNodes[index].childCount = static_cast<std::uint32_t>(partCount);
                for (std::size_t slot = 0; slot < partCount; ++slot)
                {
                    const Part& part = parts[slot];
                    const std::array<Vector3, 2> bounds{part.box.lower, part.box.upper};
                    for (std::size_t side = 0; side < 2; ++side)
                    {
                        for (int axis = 0; axis < 3; ++axis)
                        {
                            // Stored as bounds[side][axis][slot], side 0 lower and 1 upper, with
                            // the slot innermost.
                            tree.rayNodes[index].bounds[side][static_cast<std::size_t>(axis)][slot] =
                                Component(bounds[side], axis);
                        }
                    }
                    // Split never leaves a side empty, so every leaf slot holds at least one
                    // triangle; a nonzero triangleCount is how RayTreeCheck tells a leaf slot from
                    // a child slot.
                    if (part.splits)
                    {
                        const std::uint32_t child = BuildNode(part, level + 1);
                        // Indexed again after the call: the recursion's emplace_back may have
                        // moved rayNodes.
                        tree.rayNodes[index].child[slot] = child;
                    }
                    else
                    {
                        tree.rayNodes[index].child[slot] = static_cast<std::uint32_t>(part.begin);
                        tree.rayNodes[index].triangleCount[slot] = static_cast<std::uint32_t>(part.end - part.begin);
                    }
                }
                return static_cast<std::uint32_t>(index);
            }

            const std::vector<Corners>& corners;
            Detail::MeshTree& tree;
            // Boxes and centres are indexed by leaf-order position, as are the corners.
            std::vector<Box> boxes;
            std::vector<Vector3> centres;
        };

        // Builds the binary tree by median splits into nodes, which refers to tree->nodes; order
        // is the permutation of input numbers that the splits rearrange, and depth ends as the
        // deepest level reached.
        struct Builder
        {
            const std::vector<Corners>& corners;
            std::vector<Vector3> centroids;
            std::vector<std::uint32_t> order;
            std::vector<Detail::MeshTree::Node>& nodes;
            MeshVolume volume;
            std::size_t leafCapacity;
            std::size_t depth = 0;

            // An AxisAlignedBox shape keeps the model axes at every node; any other volume takes
            // the smaller of the model and principal boxes.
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
                // The node is added before its children, so its first child always lands at index
                // + 1 and only the second child's index needs storing.
                const std::size_t index = nodes.size();
                nodes.emplace_back();
                FitNode(nodes[index], begin, end);
                const std::size_t count = end - begin;
                // A run no longer than leafCapacity, which Build keeps at 1 or more, becomes a
                // leaf; the empty shape's root is a leaf of zero triangles.
                if (count <= leafCapacity)
                {
                    // In input order: the split below leaves each side's order
                    // to the standard library, and queries visit a leaf's
                    // triangles in this order.
                    std::sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
                              order.begin() + static_cast<std::ptrdiff_t>(end));
                    // For a leaf, firstOrSecondChild is the start of its run in the leaf order.
                    nodes[index].firstOrSecondChild = static_cast<std::uint32_t>(begin);
                    nodes[index].triangleCount = static_cast<std::uint32_t>(count);
                    return index;
                }
                // Five triangles give middle begin + 2: two triangles on the first side, three on
                // the second.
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
                // Built first, so it occupies index + 1; its return value is not needed.
                BuildNode(begin, middle, level + 1);
                const std::size_t second = BuildNode(middle, end, level + 1);
                nodes[index].firstOrSecondChild = static_cast<std::uint32_t>(second);
                return index;
            }

            // Only called with more triangles than leafCapacity, so order[begin] exists; ties go
            // to x, then y, as in the ray tree.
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

    // Copies each triangle's corners in input order and rejects the first one that fails
    // RequireRepresentable, naming it by its input number.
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

    // Every index of a face must name an existing vertex; the message gives the face's number, the
    // bad index and the vertex count.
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

    // The tree is copied into a new MeshTree, so the copy does not share it with other.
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

    // The copy is built fully before it replaces *this, so a copy that throws leaves *this as it
    // was.
    MeshShape& MeshShape::operator=(const MeshShape& other)
    {
        if (this != &other)
        {
            *this = MeshShape(other);
        }
        return *this;
    }

    // A moved-from shape holds a null tree, since the unique_ptr is moved out.
    MeshShape::MeshShape(MeshShape&& other) noexcept = default;
    MeshShape& MeshShape::operator=(MeshShape&& other) noexcept = default;
    MeshShape::~MeshShape() = default;

    // triangle is an input number; positions turns it into the leaf-order position where its
    // corners are stored.
    const Vector3& MeshShape::Corner(const std::size_t triangle, const std::size_t corner) const
    {
        return corners[positions[triangle]][corner];
    }

    // The limit keeps every triangle number, position and count, including the total itself,
    // within 32 bits.
    void MeshShape::Build(const std::size_t leafCapacity)
    {
        if (corners.size() >= std::numeric_limits<std::uint32_t>::max())
        {
            throw std::invalid_argument("MeshShape: more triangles than 32-bit numbers can name");
        }
        // A leafCapacity of 0 is raised to 1, so every leaf holds at least one triangle unless the
        // shape is empty.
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
        // The hull always takes the tighter of the two boxes, whatever volume the tree's nodes
        // use.
        FitTightBox(everything, tree->hull);

        // Stores the corners in leaf order. If order is {2, 0, 1}, position 0 holds input triangle
        // 2 and positions becomes {1, 2, 0}, each input number mapped back to its position.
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
        // Built over the already reordered corners, so rayTriangles holds leaf-order positions,
        // not input numbers.
        RayTreeBuilder(corners, *tree).Build();

        for (const Corners& triangle : corners)
        {
            supportPoints.insert(supportPoints.end(), triangle.begin(), triangle.end());
            for (const Vector3& corner : triangle)
            {
                reach = std::max(reach, DistanceFromOrigin(corner));
            }
        }
        // Sorting first brings equal points together, since std::unique drops only adjacent
        // duplicates.
        std::sort(supportPoints.begin(), supportPoints.end());
        supportPoints.erase(std::unique(supportPoints.begin(), supportPoints.end(),
                                        [](const Vector3& a, const Vector3& b) { return a.PreciselyEqualTo(b); }),
                            supportPoints.end());
        // More distinct corners than MAX_SUPPORT_POINTS leave the list empty rather than partial;
        // ValidateSupportPoints expects the same.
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

        // Both maps must have a length equal to the triangle count; then
        // positions[inputIndices[p]] == p for every p proves that the two are inverse
        // permutations.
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
            // Ceiling of log2: count 5 gives 3, since 2^3 = 8 is the first power of two reaching
            // 5; counts 0 and 1 give 0.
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
            // Marks visited nodes, so a link to a node already reached, whether by a loop or by a
            // shared child, is reported.
            std::vector<bool> seen(nodes.size(), false);
            std::vector<std::size_t> ancestors;
            // A stack of (node, level) pairs, starting from the root at level 0.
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
                // Trimming to the node's level keeps only its ancestors: a deeper branch walked
                // earlier only wrote entries past this level.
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
                    // The second child is pushed first, so the first child is popped first and
                    // leaves are met in leaf order.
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
            // covered is the next leaf-order position the next leaf must start at; deepest is the
            // largest level of any leaf.
            std::size_t covered = 0;
            std::size_t deepest = 0;
            std::string message = WalkTree(nodes, [&](const std::size_t index, const std::vector<std::size_t>& path) {
                const Node& node = nodes[index];
                if (!node.isLeaf)
                {
                    return std::string();
                }
                // The path includes the node itself, so its level is one less than the path's
                // length.
                deepest = std::max(deepest, path.size() - 1);
                // Leaves of 2 and 3 triangles must start at positions 0 and 2, leaving covered at
                // 5; only the empty shape's lone leaf may hold no triangle.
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
            // With a leafCapacity of 1 or more, median splits cannot go deeper than the bound; 5
            // triangles reach depth 3 at most.
            if (deepest != depth || depth > MedianSplitDepthBound(triangleCount))
            {
                return "the depth " + std::to_string(depth) + " is not the deepest leaf's " +
                       std::to_string(deepest) + " or exceeds the median-split bound " +
                       std::to_string(MedianSplitDepthBound(triangleCount));
            }
            return {};
        }

        // FLOAT_BASE_TOLERANCE scaled by how far the sphere reaches from the origin, at least 1: a
        // centre 100 from the origin with radius 5 scales it by 105.
        double ReachTolerance(const Node& node)
        {
            return FLOAT_BASE_TOLERANCE *
                   std::max(1.0, static_cast<double>(DistanceFromOrigin(node.sphereCentre)) + node.sphereRadius);
        }

        // In double, so that the corners of a shape reaching towards the
        // largest float are checked without overflow.
        bool Encloses(const Node& node, const Vector3& point)
        {
            // Both tests are measured from sphereCentre, which FitBox also made the box's centre.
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
                // The box test projects the offset onto each of the node's axes and compares it
                // with that axis's half-extent, widened by the same tolerance as the sphere.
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
            // Comparing each axis with the next covers all three pairs: (0, 1), (1, 2) and (2, 0).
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
            // An AxisAlignedBox shape must carry the exact model axes at every tree node; the hull
            // is not checked here.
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
            // For each nonempty leaf, every node on its path, the leaf included, must have valid
            // axes and enclose every corner of the leaf's triangles; ValidateLeaves, run first,
            // has kept the positions within the corners.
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

        // The rays' tree: every node reached once from the root, children
        // after their parent, no deeper than MAX_RAY_DEPTH; the leaves hold
        // every triangle once; each child's box holds every corner below
        // it, with no tolerance: the boxes are exact.
        class RayTreeCheck
        {
        public:
            // Holds references into the tree and corners, which must outlive the check.
            RayTreeCheck(const Detail::MeshTree& tree, const std::vector<Corners>& corners)
                : nodes(tree.rayNodes)
                , order(tree.rayTriangles)
                , corners(corners)
                , nodeSeen(nodes.size(), false)
                , triangleSeen(corners.size(), false)
            {
            }

            // Checks from the root down, then that the walk reached every node and every triangle.
            std::string Run()
            {
                if (nodes.empty())
                {
                    return "the rays' tree has no root";
                }
                if (order.size() != corners.size())
                {
                    return "the rays' order does not hold every triangle";
                }
                // The root's overall bounds are computed but not needed.
                std::array<Vector3, 2> bounds;
                std::string message = Check(0, 0, bounds);
                if (message.empty() && std::find(nodeSeen.begin(), nodeSeen.end(), false) != nodeSeen.end())
                {
                    message = "some rays' node is not in the rays' tree";
                }
                if (message.empty() && std::find(triangleSeen.begin(), triangleSeen.end(), false) != triangleSeen.end())
                {
                    message = "the rays' leaves miss a triangle";
                }
                return message;
            }

        private:
            // The negated test makes a NaN bound fail too.
            static bool Holds(const Detail::MeshTree::RayNode& node, const std::size_t slot,
                              const std::array<Vector3, 2>& bounds)
            {
                for (int axis = 0; axis < 3; ++axis)
                {
                    const std::size_t a = static_cast<std::size_t>(axis);
                    if (!(node.bounds[0][a][slot] <= Component(bounds[0], axis) &&
                          Component(bounds[1], axis) <= node.bounds[1][a][slot]))
                    {
                        return false;
                    }
                }
                return true;
            }

            // Checks the subtree of node index at level and sets bounds to
            // the least and greatest corners below it.
            std::string Check(const std::size_t index, const std::size_t level, std::array<Vector3, 2>& bounds)
            {
                const std::string name = Named("rays' node", index);
                if (level > Detail::MeshTree::MAX_RAY_DEPTH)
                {
                    return name + " lies deeper than the rays' tree may";
                }
                // Marked on entry; CheckInternal refuses any child already marked, so no node is
                // reached twice.
                nodeSeen[index] = true;
                const Detail::MeshTree::RayNode& node = nodes[index];
                // Only the root, in an empty shape, may have no children.
                if (node.childCount > Detail::MeshTree::RayNode::WIDTH || (index > 0 && node.childCount == 0))
                {
                    return name + " has " + std::to_string(node.childCount) + " children";
                }
                const float infinity = std::numeric_limits<float>::infinity();
                // Starts empty and grows to the union of the children's corners, which the caller
                // checks against this node's own slot.
                bounds = {Vector3(infinity, infinity, infinity), Vector3(-infinity, -infinity, -infinity)};
                for (std::size_t slot = 0; slot < node.childCount; ++slot)
                {
                    std::array<Vector3, 2> below = {bounds[0], bounds[1]};
                    std::string message = node.triangleCount[slot] > 0 ? CheckLeaf(node, slot, below)
                                                                       : CheckInternal(node, slot, level, below);
                    if (!message.empty())
                    {
                        return message;
                    }
                    // Exact containment works because the builder's boxes are the float bounds of
                    // the corners themselves, with no rounding in between.
                    if (!Holds(node, slot, below))
                    {
                        return "the box of child " + std::to_string(slot) + " of " + name +
                               " does not hold every corner below it";
                    }
                    // Bounds collect the corners under every slot so far, and end as this
                    // subtree's bounds for the parent.
                    bounds = {LeastOfEach(bounds[0], below[0]), GreatestOfEach(bounds[1], below[1])};
                }
                return {};
            }

            std::string CheckInternal(const Detail::MeshTree::RayNode& node, const std::size_t slot,
                                      const std::size_t level, std::array<Vector3, 2>& below)
            {
                const std::size_t child = node.child[slot];
                // The node is a reference into nodes, so its index is its distance from the start.
                const std::size_t parent = static_cast<std::size_t>(&node - nodes.data());
                // Children must come after their parent, as BuildNode adds them.
                if (child <= parent || child >= nodes.size() || nodeSeen[child])
                {
                    return Named("rays' node", child) + " is before its parent, past the nodes or reached twice";
                }
                return Check(child, level + 1, below);
            }

            std::string CheckLeaf(const Detail::MeshTree::RayNode& node, const std::size_t slot,
                                  std::array<Vector3, 2>& below)
            {
                const std::size_t first = node.child[slot];
                const std::size_t count = node.triangleCount[slot];
                // Written as count > size − first after checking first, so first + count is never
                // formed where it could wrap.
                if (first > order.size() || count > order.size() - first)
                {
                    return "a rays' leaf reaches past the triangles";
                }
                const float infinity = std::numeric_limits<float>::infinity();
                below = {Vector3(infinity, infinity, infinity), Vector3(-infinity, -infinity, -infinity)};
                for (std::size_t index = first; index < first + count; ++index)
                {
                    // Entries of rayTriangles are leaf-order positions, so they index the corners
                    // directly.
                    const std::uint32_t position = order[index];
                    if (position >= corners.size() || triangleSeen[position])
                    {
                        return "leaf-order position " + std::to_string(position) +
                               " is past the triangles or in the rays' leaves twice";
                    }
                    triangleSeen[position] = true;
                    for (const Vector3& corner : corners[position])
                    {
                        below = {LeastOfEach(below[0], corner), GreatestOfEach(below[1], corner)};
                    }
                }
                return {};
            }

            const std::vector<Detail::MeshTree::RayNode>& nodes;
            const std::vector<std::uint32_t>& order;
            const std::vector<Corners>& corners;
            std::vector<bool> nodeSeen;
            std::vector<bool> triangleSeen;
        };

        // Every corner must lie within the hull's tolerance, and reach must equal exactly the
        // farthest corner's distance, computed by the same function as in Build; an empty shape
        // must have a reach of 0.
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
            // Rebuilds the list as Build does, collecting every corner, sorting, dropping
            // duplicates and clearing past the limit, so the two lists can be compared point by
            // point.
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
            // The four-iterator form also fails when the lengths differ.
            const bool same = std::equal(distinct.begin(), distinct.end(), supportPoints.begin(), supportPoints.end(),
                                         [](const Vector3& a, const Vector3& b) { return a.PreciselyEqualTo(b); });
            return same ? std::string() : "the support points are not the distinct corners";
        }
    }

    // Runs the checks in order and returns the first message; earlier checks keep the indices
    // later ones use in range, as ValidateLeaves does for ValidateVolumes.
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
            message = RayTreeCheck(*tree, corners).Run();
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
