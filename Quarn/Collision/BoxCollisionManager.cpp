/*
 * Keeps one NumberedBox per box of a flat float array inside a collision manager and returns the
 * pairs of boxes that the manager finds touching. SetBoxes adds, moves or removes boxes so that
 * box i always carries the number i. Every box holds a pointer to the one pairs vector of this
 * object. FindPairs empties that vector, then runs the manager's update and transmit passes,
 * during which ResolveCollision appends a pair of box numbers.
 */
#include "Quarn/Collision/BoxCollisionManager.h"

#include <stdexcept>
#include <string>

namespace Quarn
{
    // Holds a pointer to the shared pairs vector, so that vector must outlive the box.
    BoxCollisionManager::NumberedBox::NumberedBox(const std::int64_t number, std::vector<Pair>& pairs)
        : number(number), pairs(&pairs)
    {
    }

    void BoxCollisionManager::NumberedBox::SetBounds(const Vector3& newMin, const Vector3& newMax)
    {
        min = newMin;
        max = newMax;
        UpdateBroadCollisionExtent();
    }

    void BoxCollisionManager::NumberedBox::UpdateBroadCollisionExtent()
    {
        SetBroadCollisionExtent(min, max);
    }

    // Appends this box's number first and the other box's second.
    void BoxCollisionManager::NumberedBox::ResolveCollision(Collidable& other)
    {
        // Every collidable of this manager is a NumberedBox.
        pairs->push_back({number, static_cast<const NumberedBox&>(other).number});
    }

    BoxCollisionManager::~BoxCollisionManager()
    {
        // The destructor body runs before any member is destroyed, so the boxes are still alive
        // while the manager lets go of them.
        manager.Clear();
    }

    // Each box takes six floats, min x, y, z then max x, y, z, so box 2 starts at bounds[12];
    // every box is checked before anything changes, so a throw leaves all boxes as they were.
    void BoxCollisionManager::SetBoxes(const float* const bounds, const std::size_t count)
    {
        for (std::size_t box = 0; box < count; ++box)
        {
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                // A NaN bound passes: the manager keeps such a box out of
                // every pair.
                if (bounds[6 * box + axis] > bounds[6 * box + 3 + axis])
                {
                    throw std::invalid_argument("box " + std::to_string(box) +
                                                " has its lower corner above its upper corner on axis " +
                                                std::to_string(axis));
                }
            }
        }
        // A change of count rebuilds the manager's sorted lists once.
        const bool countChanges = count != boxes.size();
        if (countChanges)
        {
            manager.StartAddRemoveBatch();
        }
        // Going from 5 boxes to 3 removes boxes 3 and 4 from the manager before resize destroys
        // them.
        for (std::size_t index = count; index < boxes.size(); ++index)
        {
            manager.Remove(boxes[index].get());
        }
        boxes.resize(count);
        for (std::size_t index = 0; index < count; ++index)
        {
            const float* const box = bounds + 6 * index;
            const Vector3 min(box[0], box[1], box[2]);
            const Vector3 max(box[3], box[4], box[5]);
            // A slot that already exists is reused, so a box keeps its number from call to call.
            if (boxes[index])
            {
                boxes[index]->SetBounds(min, max);
                manager.Update(boxes[index].get());
            }
            else
            {
                boxes[index] = std::make_unique<NumberedBox>(static_cast<std::int64_t>(index), pairs);
                boxes[index]->SetBounds(min, max);
                manager.Add(boxes[index].get());
            }
        }
        if (countChanges)
        {
            manager.FinishAddRemoveBatch();
        }
    }

    const std::vector<BoxCollisionManager::Pair>& BoxCollisionManager::FindPairs()
    {
        // Only this pass's pairs are returned, and the reference shows new contents after the next
        // FindPairs call.
        pairs.clear();
        manager.UpdateCollisions();
        manager.TransmitCollisions();
        return pairs;
    }
}
