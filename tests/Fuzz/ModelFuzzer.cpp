// Model construction from faces of any number of corners, including NaN,
// infinite, repeated and collinear corners.

#include "tests/Fuzz/FuzzInput.h"

#include "Quarn/Geometry/Model.h"
#include "Quarn/Geometry/ModelUtility.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
    using namespace Quarn;
    using Fuzzing::Require;

    // 0 to 16 faces, each with 0 to 6 corners. Empty faces, single points and segments all occur.
    constexpr std::size_t MAX_FACES = 16;
    constexpr std::size_t MAX_CORNERS = 6;

    // Validate must pass for any input. The finiteness checks apply only when finiteCentred,
    // because centring larger finite corners can overflow.
    void CheckModel(const PlainModel& model, const bool finiteCentred)
    {
        const std::string broken = model.Validate();
        Require(broken.empty(), broken.c_str());
        const std::vector<Vector3>& positions = model.GetPositions();
        if (finiteCentred)
        {
            for (const Vector3& position : positions)
            {
                Require(position.isFinite(), "finite corners give finite positions");
            }
            // An empty model has no centroid to check.
            Require(positions.empty() || model.GetCentroid().isFinite(), "finite corners have a finite mean");
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    Fuzzing::FuzzInput input(data, size);
    // byte % 17 yields 0 through 16 faces.
    std::vector<PlainModel::VertexFace> faces(input.Byte() % (MAX_FACES + 1));
    for (PlainModel::VertexFace& face : faces)
    {
        face.resize(input.Byte() % (MAX_CORNERS + 1));
        for (ModelVertex& corner : face)
        {
            corner.position = input.Point3();
        }
    }
    // Centred on their mean, finite corners up to half the float limit stay
    // finite however large: the faces with a non-finite corner are dropped.
    const bool finiteCentred = input.LargestFiniteMagnitude() <= std::numeric_limits<float>::max() / 2.0f;

    // The model is built once by the constructor and once by Construct on the fan triangulation.
    // The two results are then compared.
    const PlainModel model(faces);
    CheckModel(model, finiteCentred);

    const std::vector<PlainModel::VertexFace> triangles = PlainModel::FanTriangulate(faces);
    PlainModel rebuilt;
    std::vector<std::uint64_t> removed;
    // Construct writes into removed the indices, within triangles, of the faces it drops.
    rebuilt.Construct(triangles, &removed);
    CheckModel(rebuilt, finiteCentred);
    Require(std::is_sorted(removed.begin(), removed.end()) &&
                std::adjacent_find(removed.begin(), removed.end()) == removed.end(),
            "removed faces are listed ascending, once each");
    // Since removed is ascending, checking its last entry bounds every entry.
    Require(removed.empty() || removed.back() < triangles.size(), "removed faces are input faces");
    // Every triangulated face must be either kept or listed as removed, never both and never
    // neither.
    Require(rebuilt.faces.size() + removed.size() == triangles.size(), "every face is kept or listed as removed");
    Require(rebuilt.faces.size() == model.faces.size(), "the constructor keeps the faces Construct keeps");
    return 0;
}
