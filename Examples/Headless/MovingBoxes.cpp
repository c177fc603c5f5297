// The broad phase over 300 boxes swaying through a room: each frame every box moves and reports
// its new extent, then sweep and prune finds the overlapping pairs and hands each to one of its boxes.
#include "Quarn/Collision/Collidable.h"
#include "Quarn/Collision/CollisionManager.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace Quarn;

/// A cube of edge 8 swinging about its rest position; counts the pairs handed to it.
class SwayingBox final : public Collidable
{
public:
    SwayingBox(const Vector3& rest, const Vector3& swing, int& pairCount)
        : rest(rest), swing(swing), center(rest), pairCount(pairCount) { SwayingBox::UpdateBroadCollisionExtent(); }
    void MoveTo(const float seconds) { center = rest + swing * std::sin(seconds); UpdateBroadCollisionExtent(); }
    void UpdateBroadCollisionExtent() override { Collidable::UpdateBroadCollisionExtent(center, 4.0f); }
    void ResolveCollision(Collidable&) override { ++pairCount; }
private:
    Vector3 rest, swing, center;
    int& pairCount;
};

int main()
{
    std::mt19937 engine(14);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto draw = [&](const float scale) {
        const float x = unit(engine), y = unit(engine), z = unit(engine);
        return Vector3(x, y, z) * scale;
    };
    int pairCount = 0;
    CollisionManager manager;
    std::vector<SwayingBox> boxes;
    boxes.reserve(300); // the manager keeps pointers to the boxes: the vector must never reallocate
    for (int i = 0; i < 300; ++i)
    {
        const Vector3 rest = draw(100.0f);
        manager.Add(&boxes.emplace_back(rest, draw(30.0f), pairCount));
    }
    for (int frame = 1; frame <= 600; ++frame)
    {
        for (SwayingBox& box : boxes)
        {
            box.MoveTo(static_cast<float>(frame) / 60.0f);
            manager.Update(&box);
        }
        pairCount = 0;
        manager.UpdateCollisions();
        manager.TransmitCollisions();
        if (frame % 120 == 0)
        {
            std::printf("%2d s: %d pairs of boxes overlap\n", frame / 60, pairCount);
        }
    }
}
