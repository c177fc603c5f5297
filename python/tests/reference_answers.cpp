// Writes seeded inputs and the C++ library's answers to them as .npy files
// into the folder named by the first argument; the pytest suite feeds the
// same inputs to the Python module and requires the same answers.
//   reference_answers <folder>
#include "Quarn/Collision/BoxCollisionManager.h"
#include "Quarn/Collision/CollisionResponse.h"
#include "Quarn/Collision/MeshQuery.h"
#include "Quarn/Collision/MeshShape.h"
#include "Quarn/Geometry/Sphere.h"
#include "Quarn/Geometry/Triangle.h"
#include "Quarn/Math/Quaternion.h"
#include "Quarn/Math/Transformation.h"
#include "tests/Support/GeneratedSolids.h"
#include "tests/Support/SeededVectors.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Quarn;

namespace
{
    // Only the float and std::int64_t specialisations below are defined, so WriteArray with any
    // other element type compiles but fails to link.
    template <typename T>
    const char* Descriptor();
    template <>
    const char* Descriptor<float>()
    {
        // The '<' marks little-endian, so the raw element bytes written by WriteArray match this
        // descriptor on a little-endian host.
        return "<f4";
    }
    template <>
    const char* Descriptor<std::int64_t>()
    {
        return "<i8";
    }

    // One array in numpy's .npy format, version 1.0: the magic string, the
    // header length, a Python dict literal padded to a multiple of 64 bytes,
    // then the elements in C order.
    template <typename T>
    void WriteArray(const std::string& folder, const std::string& name, const std::vector<T>& elements,
                    const std::vector<std::size_t>& shape)
    {
        // The product of the extents must equal the element count: an empty shape gives count 1
        // and shape text "()", which matches a single element.
        std::size_t count = 1;
        std::string shapeText = "(";
        for (const std::size_t extent : shape)
        {
            count *= extent;
            // Each extent is followed by ", ", so {300} becomes "(300, )": the trailing comma
            // keeps a one-element shape a Python tuple, and "(300, 3, 3, )" is still valid.
            shapeText += std::to_string(extent) + ", ";
        }
        shapeText += ")";
        // A mismatch is caught here, before the file is opened, so no partly written file is left
        // behind for a wrong shape.
        if (count != elements.size())
        {
            throw std::logic_error(name + ": the shape does not match the element count");
        }
        std::string header = std::string("{'descr': '") + Descriptor<T>() + "', 'fortran_order': False, 'shape': " +
                             shapeText + ", }";
        // Six bytes of magic, two of version and two of header length come before the header text.
        const std::size_t prefix = 10;
        // Pads so that prefix, header and the final newline together fill a multiple of 64 bytes.
        // Example: a 100-byte header gives (10 + 100 + 1) % 64 = 47, so 17 spaces are added and
        // the total is 10 + 117 + 1 = 128. An already aligned length gets a full 64 spaces rather
        // than none.
        header.append(64 - (prefix + header.size() + 1) % 64, ' ');
        header += '\n';
        std::ofstream file(folder + "/" + name + ".npy", std::ios::binary);
        file.write("\x93NUMPY\x01\x00", 8);
        // The header length is stored as two little-endian bytes, which holds any header shorter
        // than 65536 bytes.
        const char length[2] = {static_cast<char>(header.size() & 0xff), static_cast<char>(header.size() >> 8)};
        file.write(length, 2);
        file.write(header.data(), static_cast<std::streamsize>(header.size()));
        file.write(reinterpret_cast<const char*>(elements.data()), static_cast<std::streamsize>(sizeof(T) * count));
        // A missing or unwritable folder makes the stream fail, and the error names both the array
        // and the folder.
        if (!file)
        {
            throw std::runtime_error("cannot write " + name + " into " + folder);
        }
    }

    // Adds three floats per vector, which is why callers divide float counts by 3 to get row
    // numbers.
    void Append(std::vector<float>& target, const Vector3& v)
    {
        target.insert(target.end(), {v.x, v.y, v.z});
    }

    // Sixteen floats per matrix, row after row, matching the C order of a (4, 4) block read back
    // by numpy.
    void AppendRowByRow(std::vector<float>& target, const Transformation& m)
    {
        for (unsigned int row = 0; row < 4; ++row)
        {
            for (unsigned int column = 0; column < 4; ++column)
            {
                target.push_back(m.At(row, column));
            }
        }
    }

    // Pairs of triangles inside the unit cube: every third pair in the plane
    // z = 0, and of the others every second sharing a corner, so that points,
    // segments and polygons all occur.
    void WriteTriangles(const std::string& folder, std::mt19937& engine)
    {
        // All five sections share one engine, so changing how many values this section draws
        // changes the inputs of every later section.
        const std::size_t count = 300;
        std::vector<float> corners[2];
        std::vector<std::int64_t> touching;
        std::vector<std::int64_t> types;
        // Starts with 0 and gains one entry per pair, so the points of pair i are rows
        // pointOffsets[i] to pointOffsets[i + 1]. Example: two points for pair 0 and none for pair
        // 1 give 0, 2, 2.
        std::vector<std::int64_t> pointOffsets{0};
        std::vector<float> points;
        std::vector<Vector3> found;
        for (std::size_t pair = 0; pair < count; ++pair)
        {
            Triangle<Vector3> triangles[2];
            for (std::size_t side = 0; side < 2; ++side)
            {
                Vector3 vertices[3];
                for (Vector3& vertex : vertices)
                {
                    vertex = Testing::DrawVectorIn(engine, -0.5f, 0.5f);
                    // Pairs 0, 3, 6, … have both triangles flat in z = 0, so coplanar cases are
                    // exercised.
                    if (pair % 3 == 0)
                    {
                        vertex.z = 0.0f;
                    }
                }
                // For pairs 1, 4, 7, … the second triangle reuses the first one's corner 0
                // exactly, so the two always share that point.
                if (side == 1 && pair % 3 == 1)
                {
                    vertices[0] = triangles[0][0];
                }
                // Corners are recorded after the shared corner is substituted, so the files hold
                // exactly the triangles that were tested.
                for (const Vector3& vertex : vertices)
                {
                    Append(corners[side], vertex);
                }
                triangles[side] = Triangle<Vector3>(vertices[0], vertices[1], vertices[2]);
            }
            // The yes/no overload and the overload that reports points are both called, so the
            // Python side can check that they agree.
            touching.push_back(triangles[0].TriangleIntersection(triangles[1]) ? 1 : 0);
            const IntersectionType type = triangles[0].TriangleIntersection(triangles[1], found);
            // The enum's numeric value is stored, so the Python module must number its
            // intersection types the same way.
            types.push_back(static_cast<std::int64_t>(type));
            // Points are taken from found only when an intersection is reported; the offset below
            // is pushed for every pair, so a None pair adds an empty range.
            if (type != IntersectionType::None)
            {
                for (const Vector3& point : found)
                {
                    Append(points, point);
                }
            }
            pointOffsets.push_back(static_cast<std::int64_t>(points.size() / 3));
        }
        WriteArray(folder, "triangle_a", corners[0], {count, 3, 3});
        WriteArray(folder, "triangle_b", corners[1], {count, 3, 3});
        WriteArray(folder, "triangle_touching", touching, {count});
        WriteArray(folder, "triangle_type", types, {count});
        WriteArray(folder, "triangle_point_offsets", pointOffsets, {count + 1});
        WriteArray(folder, "triangle_points", points, {points.size() / 3, 3});
    }

    // Vertices plus faces of three indices into them, the form the MeshShape constructor is given
    // below.
    struct IndexedMesh
    {
        std::vector<Vector3> vertices;
        std::vector<std::array<std::uint32_t, 3>> faces;
    };

    // Corners shared by several triangles become one vertex.
    IndexedMesh Indexed(const Testing::TriangleList& triangles)
    {
        IndexedMesh mesh;
        // Keys are the exact coordinates, and each new vertex is numbered by its order of first
        // appearance. Only corners that compare equal merge; corners that are merely close stay
        // separate.
        std::map<std::array<float, 3>, std::uint32_t> numbers;
        for (const Triangle<Vector3>& triangle : triangles)
        {
            std::array<std::uint32_t, 3> face{};
            for (std::size_t corner = 0; corner < 3; ++corner)
            {
                const Vector3& v = triangle[corner];
                // emplace leaves an existing entry untouched and returns it with added false, so a
                // repeated corner reuses its number. Example: two triangles sharing an edge give
                // six corners but four vertices.
                const auto [entry, added] =
                    numbers.emplace(std::array<float, 3>{v.x, v.y, v.z}, static_cast<std::uint32_t>(mesh.vertices.size()));
                if (added)
                {
                    mesh.vertices.push_back(v);
                }
                face[corner] = entry->second;
            }
            mesh.faces.push_back(face);
        }
        return mesh;
    }

    Transformation DrawPose(std::mt19937& engine, const Vector3& centre, const float scale, const bool uneven)
    {
        const Vector3 angles = Testing::DrawVectorIn(engine, -3.1f, 3.1f);
        // The stretch is drawn only when uneven is set, so uneven poses use one more value from
        // the engine than even ones.
        const float stretch = uneven ? Testing::DrawFloat(engine, 0.5f, 1.5f) : 1.0f;
        Transformation pose = Transformation::Translation(centre);
        pose.RotateBy(angles);
        // With even poses the scale is uniform. With uneven poses only y is stretched, by 0.5 to
        // 1.5, so the shape stops being scale-symmetric.
        pose.ScaleBy(Vector3(scale, scale * stretch, scale));
        return pose;
    }

    // Two solids (radius about 1 before scaling) at a distance that makes
    // them touch about half the time, at unit size and at the demo's size.
    void WriteMeshes(const std::string& folder, std::mt19937& engine)
    {
        const std::vector<Testing::NamedSolid> solids = Testing::DemoSolids();
        const std::vector<MeshVolume> volumes{MeshVolume::Sphere, MeshVolume::AxisAlignedBox, MeshVolume::OrientedBox};
        const std::size_t count = 60;
        std::vector<float> vertices;
        std::vector<std::int64_t> vertexOffsets{0};
        std::vector<std::int64_t> faces;
        std::vector<std::int64_t> faceOffsets{0};
        std::vector<std::int64_t> volumeNumbers;
        std::vector<std::int64_t> leafCapacities;
        std::vector<float> poses;
        std::vector<std::int64_t> touching;
        std::vector<std::int64_t> contactOffsets{0};
        std::vector<std::int64_t> pairs;
        std::vector<std::int64_t> contactPointOffsets{0};
        std::vector<float> contactPoints;
        std::vector<float> contactNormals;
        std::vector<float> contactDepths;
        MeshQueryContext context;
        for (std::size_t scene = 0; scene < count; ++scene)
        {
            // Even scenes use unit-size solids near the origin; odd scenes use scales of 5 to 15
            // and centres up to 115 away on each axis.
            const bool demoSize = scene % 2 == 1;
            const float scale =
                demoSize ? Testing::DrawFloat(engine, 5.0f, 15.0f) : Testing::DrawFloat(engine, 0.8f, 1.2f);
            const float otherScale =
                demoSize ? Testing::DrawFloat(engine, 5.0f, 15.0f) : Testing::DrawFloat(engine, 0.8f, 1.2f);
            const Vector3 centre = Testing::DrawVectorIn(engine, demoSize ? -115.0f : -1.0f, demoSize ? 115.0f : 1.0f);
            Vector3 direction = Testing::DrawVectorIn(engine, -1.0f, 1.0f);
            direction.normalize();
            // Solids of radius about 1 scaled by scale and otherScale touch when their centres are
            // roughly scale + otherScale apart. A factor from 0.5 to 1.05 therefore gives both
            // overlapping and separate pairs.
            const float distance = Testing::DrawFloat(engine, 0.5f, 1.05f) * (scale + otherScale);
            const Transformation poseA = DrawPose(engine, centre, scale, false);
            // Only the second pose of every fifth scene (4, 9, 14, …) is unevenly scaled.
            const Transformation poseB = DrawPose(engine, centre + direction * distance, otherScale, scene % 5 == 4);
            // The first solid cycles through the list. The second is shifted by scene / n, so
            // successive rounds pair different solids. Example: with n = 4, scene 5 pairs solid 1
            // with solid (1 + 5) % 4 = 2.
            const IndexedMesh meshes[2] = {Indexed(solids[scene % solids.size()].triangles),
                                           Indexed(solids[(scene / solids.size() + scene) % solids.size()].triangles)};
            // Scenes 0 to 8 cover all nine combinations of the three volume kinds on the two
            // sides, then the cycle repeats.
            const MeshVolume sideVolumes[2] = {volumes[scene % 3], volumes[(scene / 3) % 3]};
            // The first shape cycles through leaf capacities 1, 2 and 3; the second always uses 2.
            const std::size_t sideLeaves[2] = {1 + scene % 3, 2};
            for (std::size_t side = 0; side < 2; ++side)
            {
                for (const Vector3& vertex : meshes[side].vertices)
                {
                    Append(vertices, vertex);
                }
                // Meshes are stored side after side, so mesh 2 * scene + side has vertex rows
                // vertexOffsets[k] to vertexOffsets[k + 1]. There are 2 * count + 1 offsets.
                vertexOffsets.push_back(static_cast<std::int64_t>(vertices.size() / 3));
                for (const auto& face : meshes[side].faces)
                {
                    // Face indices stay local to their own mesh and are not shifted by the vertex
                    // offset, so a reader must apply vertexOffsets to them.
                    faces.insert(faces.end(), face.begin(), face.end());
                }
                faceOffsets.push_back(static_cast<std::int64_t>(faces.size() / 3));
                volumeNumbers.push_back(static_cast<std::int64_t>(sideVolumes[side]));
                leafCapacities.push_back(static_cast<std::int64_t>(sideLeaves[side]));
            }
            AppendRowByRow(poses, poseA);
            AppendRowByRow(poses, poseB);
            const MeshShape shapeA(meshes[0].vertices, meshes[0].faces, sideVolumes[0], sideLeaves[0]);
            const MeshShape shapeB(meshes[1].vertices, meshes[1].faces, sideVolumes[1], sideLeaves[1]);
            // One query context is reused across all scenes and both queries. A fresh contact list
            // is built for each scene.
            touching.push_back(MeshesTouch(shapeA, poseA, shapeB, poseB, context) ? 1 : 0);
            MeshContactList list;
            FindMeshContacts(shapeA, poseA, shapeB, poseB, context, list);
            for (const StoredMeshContact& contact : list.Contacts())
            {
                // Each contact gives one pair row, any number of point rows (indexed by
                // contactPointOffsets, one entry per contact), one normal row and one depth.
                pairs.insert(pairs.end(), {contact.triangle, contact.otherTriangle});
                for (const Vector3& point : contact.points)
                {
                    Append(contactPoints, point);
                }
                contactPointOffsets.push_back(static_cast<std::int64_t>(contactPoints.size() / 3));
                Append(contactNormals, contact.normal);
                contactDepths.push_back(contact.depth);
            }
            // Per-scene ranges over contact rows. The same index range selects entries in
            // contact_pairs, contact_normals, contact_depths and contactPointOffsets.
            contactOffsets.push_back(static_cast<std::int64_t>(pairs.size() / 2));
        }
        WriteArray(folder, "mesh_vertices", vertices, {vertices.size() / 3, 3});
        WriteArray(folder, "mesh_vertex_offsets", vertexOffsets, {vertexOffsets.size()});
        WriteArray(folder, "mesh_faces", faces, {faces.size() / 3, 3});
        WriteArray(folder, "mesh_face_offsets", faceOffsets, {faceOffsets.size()});
        // Two entries per scene, first side then second, in the same order as the meshes and
        // poses.
        WriteArray(folder, "mesh_volume", volumeNumbers, {2 * count});
        WriteArray(folder, "mesh_leaf_capacity", leafCapacities, {2 * count});
        WriteArray(folder, "mesh_pose", poses, {2 * count, 4, 4});
        WriteArray(folder, "mesh_touching", touching, {count});
        WriteArray(folder, "contact_offsets", contactOffsets, {count + 1});
        WriteArray(folder, "contact_pairs", pairs, {pairs.size() / 2, 2});
        WriteArray(folder, "contact_point_offsets", contactPointOffsets, {contactPointOffsets.size()});
        WriteArray(folder, "contact_points", contactPoints, {contactPoints.size() / 3, 3});
        WriteArray(folder, "contact_normals", contactNormals, {contactNormals.size() / 3, 3});
        WriteArray(folder, "contact_depths", contactDepths, {contactDepths.size()});
    }

    // Boxes drifting through a cube, frame after frame.
    void WriteBroadPhase(const std::string& folder, std::mt19937& engine)
    {
        const std::size_t frames = 12;
        const std::size_t count = 150;
        std::vector<float> bounds;
        std::vector<std::int64_t> pairs;
        std::vector<std::int64_t> pairOffsets{0};
        std::vector<Vector3> centres;
        std::vector<Vector3> halfSizes;
        std::vector<Vector3> velocities;
        for (std::size_t box = 0; box < count; ++box)
        {
            centres.push_back(Testing::DrawVectorIn(engine, -40.0f, 40.0f));
            halfSizes.push_back(Testing::DrawVectorIn(engine, 0.5f, 6.0f));
            velocities.push_back(Testing::DrawVectorIn(engine, -2.0f, 2.0f));
        }
        BoxCollisionManager manager;
        for (std::size_t frame = 0; frame < frames; ++frame)
        {
            // Bounds of all frames are kept. frameStart marks where this frame's 150 boxes begin,
            // so each SetBoxes call sees only the current frame.
            const std::size_t frameStart = bounds.size();
            for (std::size_t box = 0; box < count; ++box)
            {
                // Boxes move before the first frame is recorded, so frame 0 is already one step
                // from the drawn centres.
                centres[box] += velocities[box];
                // Each box contributes its minimum corner, then its maximum corner: six floats,
                // matching the (frames, count, 2, 3) shape.
                Append(bounds, centres[box] - halfSizes[box]);
                Append(bounds, centres[box] + halfSizes[box]);
            }
            // The pointer is taken after this frame's appends, so growth of bounds while the frame
            // was filled cannot leave it stale for this call. The same manager is reused across
            // frames.
            manager.SetBoxes(bounds.data() + frameStart, count);
            for (const BoxCollisionManager::Pair& pair : manager.FindPairs())
            {
                pairs.insert(pairs.end(), pair.begin(), pair.end());
            }
            pairOffsets.push_back(static_cast<std::int64_t>(pairs.size() / 2));
        }
        WriteArray(folder, "box_bounds", bounds, {frames, count, 2, 3});
        WriteArray(folder, "box_pairs", pairs, {pairs.size() / 2, 2});
        WriteArray(folder, "box_pair_offsets", pairOffsets, {frames + 1});
    }

    // Eight floats per body: direction, speed, rotation axis, angular speed.
    void AppendMotion(std::vector<float>& target, const MotionProperties& motion)
    {
        Append(target, motion.direction);
        target.push_back(motion.speed);
        Append(target, motion.rotationAxis);
        target.push_back(motion.angularSpeed);
    }

    // Two bodies meeting at a point between them, with unnormalised
    // directions and axes; every fifth body at rest or without spin.
    void WriteResponses(const std::string& folder, std::mt19937& engine)
    {
        const std::size_t count = 100;
        std::vector<float> inputs;
        std::vector<float> motionsIn;
        std::vector<float> motionsOut;
        for (std::size_t response = 0; response < count; ++response)
        {
            const float restitution = Testing::DrawFloat(engine, 0.0f, 1.0f);
            const Vector3 centre1 = Testing::DrawVectorIn(engine, -10.0f, 10.0f);
            const float radius1 = Testing::DrawFloat(engine, 0.5f, 8.0f);
            const Vector3 centre2 = Testing::DrawVectorIn(engine, -10.0f, 10.0f);
            const float radius2 = Testing::DrawFloat(engine, 0.5f, 8.0f);
            // The contact point is the midpoint of the centres, moved by up to 0.5 on each axis.
            const Vector3 point = (centre1 + centre2) * 0.5f + Testing::DrawVectorIn(engine, -0.5f, 0.5f);
            // The normal points from the first centre towards the second and is unit length,
            // unlike the motion directions and axes.
            const Vector3 normal = (centre2 - centre1).normVector();
            MotionProperties motions[2];
            for (MotionProperties& motion : motions)
            {
                motion.direction = Testing::DrawVectorIn(engine, -2.0f, 2.0f);
                // The speed draw is skipped for responses 0, 5, 10, …, and the angular-speed draw
                // for responses 1, 6, 11, …. The engine therefore advances by a different number
                // of values in those cases.
                motion.speed = response % 5 == 0 ? 0.0f : Testing::DrawFloat(engine, 1.0f, 20.0f);
                motion.rotationAxis = Testing::DrawVectorIn(engine, -2.0f, 2.0f);
                motion.angularSpeed = response % 5 == 1 ? 0.0f : Testing::DrawFloat(engine, 0.5f, 3.0f);
                // Motions are recorded before ResolveCollision and again after it, giving the in
                // and out arrays.
                AppendMotion(motionsIn, motion);
            }
            // Fifteen floats per response: restitution, centre, radius, centre, radius, point and
            // normal (1 + 3 + 1 + 3 + 1 + 3 + 3).
            inputs.push_back(restitution);
            Append(inputs, centre1);
            inputs.push_back(radius1);
            Append(inputs, centre2);
            inputs.push_back(radius2);
            Append(inputs, point);
            Append(inputs, normal);
            ResolveCollision(restitution, Sphere(centre1, radius1), Sphere(centre2, radius2), point, normal, motions[0],
                             motions[1]);
            AppendMotion(motionsOut, motions[0]);
            AppendMotion(motionsOut, motions[1]);
        }
        WriteArray(folder, "response_inputs", inputs, {count, 15});
        WriteArray(folder, "response_motions_in", motionsIn, {count, 2, 8});
        WriteArray(folder, "response_motions_out", motionsOut, {count, 2, 8});
    }

    // Quaternions from axes and angles, their matrices, and the
    // transformation factories and in-place products.
    void WriteMath(const std::string& folder, std::mt19937& engine)
    {
        const std::size_t count = 50;
        std::vector<float> axes;
        std::vector<float> angles;
        std::vector<float> quaternions;
        std::vector<float> quaternionMatrices;
        std::vector<float> vectors;
        std::vector<float> factoryMatrices;
        std::vector<float> composed;
        for (std::size_t sample = 0; sample < count; ++sample)
        {
            const Vector3 axis = Testing::DrawVectorIn(engine, -3.0f, 3.0f);
            const Vector3 rotation = Testing::DrawVectorIn(engine, -3.1f, 3.1f);
            const Vector3 vector = Testing::DrawVectorIn(engine, -20.0f, 20.0f);
            const Vector3 scale = Testing::DrawVectorIn(engine, -4.0f, 4.0f);
            // The x rotation angle also serves as the quaternion angle, so one value feeds both
            // Quaternion and XRotation.
            const float angle = rotation.x;
            Append(axes, axis);
            angles.insert(angles.end(), {rotation.x, rotation.y, rotation.z});
            Append(vectors, vector);
            Append(vectors, scale);
            const Quaternion q(axis, angle);
            // Stored in w, x, y, z order.
            quaternions.insert(quaternions.end(), {q.w, q.x, q.y, q.z});
            AppendRowByRow(quaternionMatrices, q.ToTransformation());
            // Five matrices per sample, in this order, matching the (count, 5, 4, 4) shape.
            AppendRowByRow(factoryMatrices, Transformation::Translation(vector));
            AppendRowByRow(factoryMatrices, Transformation::XRotation(rotation.x));
            AppendRowByRow(factoryMatrices, Transformation::YRotation(rotation.y));
            AppendRowByRow(factoryMatrices, Transformation::ZRotation(rotation.z));
            AppendRowByRow(factoryMatrices, Transformation::Scale(scale));
            // Built from a default Transformation by translate, rotate and scale calls in this
            // order. The Python side must apply them in the same order to get the same matrix.
            Transformation pose;
            pose.TranslateBy(vector);
            pose.RotateBy(rotation);
            pose.ScaleBy(scale);
            AppendRowByRow(composed, pose);
            AppendRowByRow(composed, pose * q.ToTransformation());
            // Each sample adds 16 + 16 + 3 + 3 = 38 floats to composed: the pose, its product with
            // the quaternion matrix, and the axis mapped by MultVertex and MultVector.
            Append(composed, pose.MultVertex(axis));
            Append(composed, pose.MultVector(axis));
        }
        WriteArray(folder, "math_axes", axes, {count, 3});
        WriteArray(folder, "math_angles", angles, {count, 3});
        WriteArray(folder, "math_vectors", vectors, {count, 2, 3});
        WriteArray(folder, "math_quaternions", quaternions, {count, 4});
        WriteArray(folder, "math_quaternion_matrices", quaternionMatrices, {count, 4, 4});
        WriteArray(folder, "math_factory_matrices", factoryMatrices, {count, 5, 4, 4});
        WriteArray(folder, "math_composed", composed, {count, 38});
    }
}

int main(const int argumentCount, char** arguments)
{
    // Exactly one argument, the output folder, is accepted; anything else prints usage and exits
    // with status 2.
    if (argumentCount != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", arguments[0]);
        return 2;
    }
    const std::string folder = arguments[1];
    // A fixed seed makes every run write the same arrays. The seed is printed so the output can be
    // matched to it.
    const std::uint32_t seed = 2103;
    std::mt19937 engine(seed);
    // The sections must run in this order, because each continues the engine state left by the one
    // before. An exception from WriteArray is not caught here and ends the program.
    WriteTriangles(folder, engine);
    WriteMeshes(folder, engine);
    WriteBroadPhase(folder, engine);
    WriteResponses(folder, engine);
    WriteMath(folder, engine);
    std::printf("seed %u: reference answers written to %s\n", seed, folder.c_str());
}
