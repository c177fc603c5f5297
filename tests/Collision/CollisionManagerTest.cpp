/*
 * Tests Collidable's defaults and the CollisionManager's broad phase. Boxes are registered, moved,
 * removed, copied and shared between managers, and each frame UpdateCollisions builds the pair
 * list that TransmitCollisions hands to each pair's ResolveCollision. CallLog records those calls
 * through TestBox's onCollision. Transmitted runs one frame and Listed reads the list directly,
 * and results are checked against three references: a brute-force overlap test, SweepReference for
 * the exact order of the sweep over z, and the ActiveList for the slab sweep. The last tests use
 * the allocation counter to show that warm frames allocate nothing.
 */
#include "Quarn/Collision/CollisionManager.h"
#include "Quarn/Collision/Detail/CollisionInterval.h"
#include "Quarn/Collision/Detail/CollisionManagerImpl.h"

#include "tests/Collision/TestBox.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/SeededVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
    namespace
    {
        using Testing::TestBox;
        using Call = std::pair<const Collidable*, const Collidable*>;

        // Every ResolveCollision call, in order, as (called, other).
        struct CallLog
        {
            // Filled by the lambdas that Attach installs; cleared by Transmitted at the start of
            // each frame.
            std::vector<Call> calls;

            // Replaces whatever onCollision the box had. The lambda holds this, so the log must
            // outlive every call the box can receive.
            void Attach(TestBox& box)
            {
                box.onCollision = [this](TestBox& self, Collidable& other) { calls.emplace_back(&self, &other); };
            }
        };

        // Clearing first keeps only this frame's calls. UpdateCollisions must come before
        // TransmitCollisions, since transmitting hands on whatever list the last update built.
        std::vector<Call> Transmitted(CollisionManager& manager, CallLog& log)
        {
            log.calls.clear();
            manager.UpdateCollisions();
            manager.TransmitCollisions();
            return log.calls;
        }

        // The pairs as the manager lists them before transmitting, blanks
        // included.
        std::vector<Call> Listed(const CollisionManager& manager)
        {
            std::vector<Call> pairs;
            for (std::size_t index = 0; index < manager.CollisionCount(); ++index)
            {
                pairs.push_back(manager.GetCollision(index));
            }
            return pairs;
        }

        // A pair as a set entry, whichever object comes first.
        using PairSet = std::set<Call>;
        // Orders the two by pointer value, so a pair called either way round gives the same set
        // entry.
        Call Unordered(const Collidable* a, const Collidable* b)
        {
            return {std::min(a, b), std::max(a, b)};
        }

        // A pair listed twice collapses into one entry here; the callers compare the set's size
        // with the call count to catch that.
        PairSet UnorderedPairs(const std::vector<Call>& calls)
        {
            PairSet pairs;
            for (const Call& call : calls)
            {
                pairs.insert(Unordered(call.first, call.second));
            }
            return pairs;
        }

        // Touching, or apart by at most 0.0001, counts as overlapping.
        bool Overlap(const float minA, const float maxA, const float minB, const float maxB)
        {
            // For example, with minA = 1.5 and maxB = 1, 1.5 > 1.0001, so the intervals are apart;
            // with minA = 1.00005 they still overlap.
            return !(minA > maxB + 0.0001f || maxA < minB - 0.0001f);
        }

        // Boxes overlap only when their intervals overlap on all three axes.
        bool BoxesOverlap(const Collidable& a, const Collidable& b)
        {
            const Vector3& minA = a.GetBroadCollisionExtentMin();
            const Vector3& maxA = a.GetBroadCollisionExtentMax();
            const Vector3& minB = b.GetBroadCollisionExtentMin();
            const Vector3& maxB = b.GetBroadCollisionExtentMax();
            return Overlap(minA.x, maxA.x, minB.x, maxB.x) && Overlap(minA.y, maxA.y, minB.y, maxB.y) &&
                   Overlap(minA.z, maxA.z, minB.z, maxB.z);
        }
    }

    TEST(Collidable, StartsWithTypeZeroAndAnEmptyExtentAtTheOrigin)
    {
        // Neither override sets an extent, so the checks below see Collidable's initial state.
        struct Bare final : Collidable
        {
            void UpdateBroadCollisionExtent() override
            {
            }
            void ResolveCollision(Collidable&) override
            {
            }
        };
        Bare bare;
        Bare other;
        EXPECT_EQ(bare.GetCollidableType(), 0);
        EXPECT_TRUE(bare.GetBroadCollisionExtentMin().PreciselyEqualTo(Vector3::ZeroVector()));
        EXPECT_TRUE(bare.GetBroadCollisionExtentMax().PreciselyEqualTo(Vector3::ZeroVector()));
        // A Collidable that does not override CollidesWith accepts any other object.
        EXPECT_TRUE(bare.CollidesWith(other));

        // A TestBox's extent is its centre plus and minus the half size: (1, 2, 3) with 0.5 gives
        // (0.5, 1.5, 2.5) to (1.5, 2.5, 3.5).
        const TestBox box(Vector3(1.0f, 2.0f, 3.0f), 0.5f);
        EXPECT_TRUE(box.GetBroadCollisionExtentMin().PreciselyEqualTo(Vector3(0.5f, 1.5f, 2.5f)));
        EXPECT_TRUE(box.GetBroadCollisionExtentMax().PreciselyEqualTo(Vector3(1.5f, 2.5f, 3.5f)));
    }

    TEST(Collidable, KeepsAnyBoxItIsGivenAsItsExtent)
    {
        struct Slab final : Collidable
        {
            void UpdateBroadCollisionExtent() override
            {
                // The extent is flat on z and uneven on the other axes, to show that it is stored
                // as given, without any reshaping.
                SetBroadCollisionExtent(Vector3(-4.0f, 0.25f, 1.0f), Vector3(6.0f, 0.5f, 1.0f));
            }
            void ResolveCollision(Collidable&) override
            {
            }
        };
        Slab slab;
        slab.UpdateBroadCollisionExtent();
        EXPECT_TRUE(slab.GetBroadCollisionExtentMin().PreciselyEqualTo(Vector3(-4.0f, 0.25f, 1.0f)));
        EXPECT_TRUE(slab.GetBroadCollisionExtentMax().PreciselyEqualTo(Vector3(6.0f, 0.5f, 1.0f)));
    }

    TEST(CollisionManager, ReportsTwoBoxesExactlyWhenTheyOverlapOnEveryAxisWithinTolerance)
    {
        struct Case
        {
            const char* name;
            Vector3 secondCenter;
            float secondHalfSize;
            bool reported;
        };
        // The first box spans [0, 1] on every axis.
        const Case cases[] = {
            {"touching on x", Vector3(1.5f, 0.5f, 0.5f), 0.5f, true},
            {"0.00005 apart on x", Vector3(1.500025f, 0.5f, 0.5f), 0.499975f, true},
            {"0.001 apart on x", Vector3(1.5005f, 0.5f, 0.5f), 0.4995f, false},
            {"overlapping on x and y, apart on z", Vector3(0.5f, 0.5f, 2.0f), 0.5f, false},
            {"overlapping on x and z, apart on y", Vector3(0.5f, -1.0f, 0.5f), 0.4f, false},
            {"overlapping on all three", Vector3(0.7f, 0.8f, 0.9f), 0.5f, true},
            {"one inside the other", Vector3(0.5f, 0.5f, 0.5f), 0.1f, true},
        };
        // Each case builds its own boxes, log and manager, so nothing carries over between cases.
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            TestBox first(Vector3(0.5f, 0.5f, 0.5f), 0.5f);
            TestBox second(testCase.secondCenter, testCase.secondHalfSize);
            CallLog log;
            log.Attach(first);
            log.Attach(second);
            CollisionManager manager;
            manager.Add(&first);
            manager.Add(&second);
            const std::vector<Call> calls = Transmitted(manager, log);
            // An overlapping pair produces one ResolveCollision call, on just one of its two
            // objects, not one call on each.
            EXPECT_EQ(calls.size(), testCase.reported ? 1u : 0u);
        }
    }

    TEST(CollisionManager, ThreeOverlappingBoxesComeNewestFirstWithTheLaterZExtentFirst)
    {
        // Z centres 0, 1 and 2 with half size 1.5 give z lower ends -1.5, -0.5 and 0.5, and every
        // two of the boxes overlap.
        TestBox low(Vector3(0.0f, 0.0f, 0.0f), 1.5f);
        TestBox middle(Vector3(0.1f, 0.0f, 1.0f), 1.5f);
        TestBox high(Vector3(0.2f, 0.0f, 2.0f), 1.5f);
        CallLog log;
        for (TestBox* box : {&low, &middle, &high})
        {
            log.Attach(*box);
        }
        CollisionManager manager;
        manager.Add(&high);
        manager.Add(&low);
        manager.Add(&middle);
        // Sweeping up z gives low, then middle, then high. Middle meets low, giving (middle, low);
        // high then meets low and middle, giving (high, low) and (high, middle). Handed on
        // last-found first, that is the list below, regardless of the order of Add calls.
        const std::vector<Call> expected = {{&high, &middle}, {&high, &low}, {&middle, &low}};
        EXPECT_EQ(Transmitted(manager, log), expected);
        // The list stays until the next update.
        log.calls.clear();
        manager.TransmitCollisions();
        EXPECT_EQ(log.calls, expected);
    }

    TEST(CollisionManager, RegistrationChangesOnlyWhatItShouldAndRebuildsOncePerBatch)
    {
        std::vector<std::unique_ptr<TestBox>> boxes;
        CallLog log;
        // Boxes at x = 0 to 99 with half size 0.5 touch their neighbours exactly at x = i + 0.5.
        for (int i = 0; i < 100; ++i)
        {
            boxes.push_back(std::make_unique<TestBox>(Vector3(static_cast<float>(i), 0.0f, 0.0f), 0.5f));
            log.Attach(*boxes.back());
        }
        CollisionManager manager;
        manager.StartAddRemoveBatch();
        for (const auto& box : boxes)
        {
            manager.Add(box.get());
        }
        EXPECT_EQ(manager.RebuildCount(), 0u);
        // Adds made inside an open batch neither rebuild nor take part in the pairs until the
        // batch is finished.
        EXPECT_TRUE(Transmitted(manager, log).empty()) << "no pairs while a batch is open";
        manager.FinishAddRemoveBatch();
        EXPECT_EQ(manager.RebuildCount(), 1u);
        // Neighbours touch: 99 pairs.
        EXPECT_EQ(Transmitted(manager, log).size(), 99u);

        // Adding an object that is already registered, and removing or updating one that never
        // was, change nothing and cost no rebuild.
        manager.Add(boxes[5].get());
        TestBox stranger(Vector3(3.0f, 0.0f, 0.0f), 0.5f);
        manager.Remove(&stranger);
        manager.Update(&stranger);
        EXPECT_EQ(manager.RebuildCount(), 1u);
        EXPECT_EQ(Transmitted(manager, log).size(), 99u);

        // Outside a batch a single removal rebuilds at once. Box 50 took its pairs with boxes 49
        // and 51 with it, so 99 - 2 = 97 remain.
        manager.Remove(boxes[50].get());
        EXPECT_EQ(manager.RebuildCount(), 2u);
        EXPECT_EQ(Transmitted(manager, log).size(), 97u);

        manager.Clear();
        EXPECT_TRUE(Transmitted(manager, log).empty());
        // A second transmit after Clear still reaches no object.
        manager.TransmitCollisions();
        EXPECT_TRUE(log.calls.empty());
    }

    TEST(CollisionManager, RemovedObjectsAreNeverReachedAgain)
    {
        CallLog log;
        // All three boxes lie within one another's reach on every axis, so the update lists three
        // pairs.
        auto first = std::make_unique<TestBox>(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        auto second = std::make_unique<TestBox>(Vector3(0.5f, 0.0f, 0.5f), 1.0f);
        TestBox third(Vector3(0.0f, 0.5f, -0.5f), 1.0f);
        for (TestBox* box : {first.get(), second.get(), &third})
        {
            log.Attach(*box);
        }
        CollisionManager manager;
        manager.Add(first.get());
        manager.Add(second.get());
        manager.Add(&third);
        manager.UpdateCollisions();
        ASSERT_EQ(manager.CollisionCount(), 3u);
        // Removing an object blanks its listed pairs in place: the list keeps its length until the
        // next update.
        manager.Remove(second.get());
        const std::vector<Call> listed = Listed(manager);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), Call(nullptr, nullptr)), 2)
            << "the removed object's pairs stay as blanks";
        EXPECT_NE(std::find(listed.begin(), listed.end(), Call(first.get(), &third)), listed.end());
        // The removed object is destroyed before transmitting, so its blanked pairs must be
        // skipped without touching it.
        second.reset();
        manager.TransmitCollisions();
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0], Call(first.get(), &third));

        // A response that removes a later pair's object.
        log.calls.clear();
        // After the update only first and third remain, as one pair. Its response then removes
        // third while the list is being transmitted.
        manager.UpdateCollisions();
        first->onCollision = [&](TestBox& self, Collidable& other) {
            log.calls.emplace_back(&self, &other);
            manager.Remove(&third);
        };
        manager.TransmitCollisions();
        EXPECT_EQ(log.calls.size(), 1u);
        manager.Clear();
        // Clear blanks every listed pair but keeps the list's length, and the transmit that
        // follows skips them all.
        EXPECT_EQ(Listed(manager), std::vector<Call>(manager.CollisionCount(), Call(nullptr, nullptr)));
        manager.TransmitCollisions();
        EXPECT_EQ(log.calls.size(), 1u);
    }

    TEST(CollisionManager, ObjectsThatDeclineAreNotAskedToResolve)
    {
        // The boxes overlap, and the declining box has the larger z lower end, so it is the one
        // asked.
        TestBox declining(Vector3(0.0f, 0.0f, 1.0f), 1.0f);
        TestBox willing(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        declining.collides = false;
        CallLog log;
        log.Attach(declining);
        log.Attach(willing);
        CollisionManager manager;
        manager.Add(&declining);
        manager.Add(&willing);
        EXPECT_TRUE(Transmitted(manager, log).empty()) << "the declining box comes first";

        // Moved below, the willing box now has the larger lower end and is asked, with the
        // declining box as the other one. A declining other does not stop the call.
        declining.MoveTo(Vector3(0.0f, 0.0f, -1.0f));
        manager.Update(&declining);
        const std::vector<Call> expected = {{&willing, &declining}};
        EXPECT_EQ(Transmitted(manager, log), expected);
    }

    TEST(CollisionManager, CopiesAndAssignmentsCarryNoRegistration)
    {
        TestBox registered(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        TestBox neighbour(Vector3(1.5f, 0.0f, 0.0f), 1.0f);
        CallLog log;
        log.Attach(registered);
        log.Attach(neighbour);
        CollisionManager manager;
        manager.Add(&registered);
        manager.Add(&neighbour);
        // Kept so that the steps below can show which calls cost a rebuild and which do not.
        const std::size_t rebuilds = manager.RebuildCount();

        // The copy sits where the original does, yet the manager does not
        // know it: Update and Remove leave everything alone.
        TestBox copy(registered);
        manager.Update(&copy);
        manager.Remove(&copy);
        EXPECT_EQ(manager.RebuildCount(), rebuilds);
        EXPECT_EQ(Transmitted(manager, log).size(), 1u);
        manager.Add(&copy);
        EXPECT_EQ(manager.RebuildCount(), rebuilds + 1);
        // The copy overlaps both the original, at the same place, and the neighbour, which gives
        // three pairs.
        EXPECT_EQ(Transmitted(manager, log).size(), 3u) << "the copy pairs with both";
        EXPECT_EQ(manager.Validate(), "");

        // Assigning keeps each side's own registration.
        TestBox stranger(Vector3(40.0f, 0.0f, 0.0f), 1.0f);
        // Assignment copies the extent but not the registration, so removing stranger is still a
        // no-op.
        stranger = registered;
        manager.Remove(&stranger);
        EXPECT_EQ(manager.RebuildCount(), rebuilds + 1);
        // The assignment also replaces onCollision with the temporary's, which has none, so the
        // log is attached again.
        registered = TestBox(Vector3(-1.5f, 0.0f, 0.0f), 1.0f);
        log.Attach(registered);
        manager.Update(&registered);
        // At x = -1.5 the original spans [-2.5, -0.5]: it reaches the copy's [-1, 1] but not the
        // neighbour's [0.5, 2.5], while the copy still touches the neighbour.
        const PairSet expected = {Unordered(&copy, &registered), Unordered(&copy, &neighbour)};
        EXPECT_EQ(UnorderedPairs(Transmitted(manager, log)), expected) << "the moved original touches only the copy";
        EXPECT_EQ(manager.Validate(), "");
    }

    TEST(CollisionManager, AnObjectMayBeRegisteredWithSeveralManagers)
    {
        TestBox shared(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        TestBox firstOnly(Vector3(1.5f, 0.0f, 0.0f), 1.0f);
        TestBox secondOnly(Vector3(-1.5f, 0.0f, 0.0f), 1.0f);
        CallLog log;
        for (TestBox* box : {&shared, &firstOnly, &secondOnly})
        {
            log.Attach(*box);
        }
        CollisionManager first;
        CollisionManager second;
        first.Add(&shared);
        first.Add(&firstOnly);
        second.Add(&secondOnly);
        second.Add(&shared);
        // Each manager pairs only its own objects: shared with firstOnly in first, and shared with
        // secondOnly in second.
        EXPECT_EQ(Transmitted(first, log).size(), 1u);
        EXPECT_EQ(Transmitted(second, log).size(), 1u);

        // An object only the other manager holds is not this one's to
        // update or remove, whatever its handle says.
        const std::size_t rebuilds = second.RebuildCount();
        // The move is made while only the second manager is told, and the second does not hold
        // firstOnly, so nothing changes there.
        firstOnly.MoveTo(Vector3(-3.0f, 0.0f, 0.0f));
        second.Update(&firstOnly);
        second.Remove(&firstOnly);
        EXPECT_EQ(second.RebuildCount(), rebuilds);
        EXPECT_EQ(Transmitted(second, log).size(), 1u);
        EXPECT_EQ(second.Validate(), "");

        // Removed from the first, the shared object still moves in the
        // second; added back, it is in both again.
        first.Update(&firstOnly);
        first.Remove(&shared);
        shared.MoveTo(Vector3(-2.5f, 0.0f, 0.0f));
        second.Update(&shared);
        // After its removal from first, this update of shared is ignored there, and first is left
        // with firstOnly alone.
        first.Update(&shared);
        EXPECT_TRUE(Transmitted(first, log).empty());
        EXPECT_EQ(UnorderedPairs(Transmitted(second, log)), PairSet{Unordered(&secondOnly, &shared)});
        // Shared at -2.5 spans [-3.5, -1.5] and firstOnly at -3 spans [-4, -2], so once added back
        // they pair in first.
        first.Add(&shared);
        EXPECT_EQ(UnorderedPairs(Transmitted(first, log)), PairSet{Unordered(&firstOnly, &shared)});
        EXPECT_EQ(first.Validate(), "");
        EXPECT_EQ(second.Validate(), "");

        // Handles left by a cleared or destroyed manager do not stand in
        // the way of registering again.
        first.Clear();
        first.Add(&firstOnly);
        first.Add(&shared);
        EXPECT_EQ(Transmitted(first, log).size(), 1u);
        EXPECT_EQ(first.Validate(), "");
        {
            CollisionManager shortLived;
            shortLived.Add(&secondOnly);
        }
        CollisionManager third;
        third.Add(&secondOnly);
        // SecondOnly's [-2.5, -0.5] and firstOnly's [-4, -2] overlap, giving the one pair.
        third.Add(&firstOnly);
        EXPECT_EQ(Transmitted(third, log).size(), 1u);
        EXPECT_EQ(third.Validate(), "");
        third.Remove(&secondOnly);
        EXPECT_TRUE(Transmitted(third, log).empty());
        EXPECT_EQ(third.Validate(), "");
    }

    // The pairs and their order as the sweep over z defines them, worked
    // out from the boxes alone: the list sorted exactly at every
    // registration change and by the tolerant insertion sort every frame,
    // then one pass with an active list; the pair found last is handed on
    // first.
    class SweepReference
    {
    public:
        // Holds a reference to the caller's boxes, so the vector must outlive the reference
        // object.
        explicit SweepReference(const std::vector<std::unique_ptr<TestBox>>& boxes)
            : boxes(boxes)
        {
        }

        // Orders the registered indices by exact lower z end. std::sort is not stable, so equal
        // ends would have no fixed order; the test using this class keeps every lower end
        // distinct.
        void Rebuild(const std::vector<bool>& registered)
        {
            order.clear();
            for (std::size_t i = 0; i < boxes.size(); ++i)
            {
                if (registered[i])
                {
                    order.push_back(i);
                }
            }
            std::sort(order.begin(), order.end(),
                      [this](const std::size_t a, const std::size_t b) { return Min(a).z < Min(b).z; });
        }

        // The order is kept from call to call, so each frame's insertion sort starts from the
        // order the frame before left, just as the manager keeps its sorted list between frames.
        std::vector<Call> Pairs()
        {
            const auto before = [this](const std::size_t a, const std::size_t b) {
                // One box goes before another only when its lower end is more than 0.0001 below;
                // ends closer than that keep the order they have.
                return Min(a).z < Min(b).z - 0.0001f;
            };
            Detail::InsertionSort(order, before);
            std::vector<Call> found;
            std::vector<std::size_t> active;
            for (const std::size_t current : order)
            {
                std::vector<std::size_t> kept;
                for (const std::size_t other : active)
                {
                    // An active box that no longer reaches the current one on z, within the
                    // tolerance, is dropped from the active list, not just skipped.
                    if (Min(current).z > Max(other).z + 0.0001f || Max(current).z < Min(other).z - 0.0001f)
                    {
                        continue;
                    }
                    kept.push_back(other);
                    if (Overlap(Min(current).x, Max(current).x, Min(other).x, Max(other).x) &&
                        Overlap(Min(current).y, Max(current).y, Min(other).y, Max(other).y))
                    {
                        // Recorded as (current, other): the box met later in the sweep is the one
                        // asked to resolve.
                        found.emplace_back(boxes[current].get(), boxes[other].get());
                    }
                }
                kept.push_back(current);
                active = kept;
            }
            // Reversed, so that the pair found last comes first, in the order the manager hands
            // them on.
            return std::vector<Call>(found.rbegin(), found.rend());
        }

    private:
        const Vector3& Min(const std::size_t i) const
        {
            return boxes[i]->GetBroadCollisionExtentMin();
        }

        const Vector3& Max(const std::size_t i) const
        {
            return boxes[i]->GetBroadCollisionExtentMax();
        }

        // Indices into this vector are what order stores.
        const std::vector<std::unique_ptr<TestBox>>& boxes;
        std::vector<std::size_t> order;
    };

    // Lower z ends crowd onto a few levels, within 0.0001 of each other but
    // never equal (the order of equal ends after a rebuild is the
    // manager's to choose), and a third of the boxes never move on z: the
    // tolerant order keeps shuffling them. Boxes come and go in and out of
    // batches. Unit-sized boxes and the demo's, far from the origin.
    TEST(CollisionManager, HandsOnThePairsInTheOrderOfTheSweepOverZ)
    {
        struct Size
        {
            const char* name;
            float scale;
            float offset;
        };
        for (const Size& size : {Size{"unit", 0.1f, 0.0f}, Size{"demo", 1.0f, 70.0f}})
        {
            SCOPED_TRACE(size.name);
            const unsigned seed = 4242u;
            std::mt19937 engine(seed);
            std::uniform_real_distribution<float> position(-60.0f, 60.0f);
            std::uniform_real_distribution<float> velocity(-0.7f, 0.7f);
            std::uniform_real_distribution<float> halfSize(2.0f, 9.0f);
            std::uniform_real_distribution<float> withinTolerance(0.0f, 0.0001f);
            std::uniform_int_distribution<int> level(0, 30);
            std::vector<std::unique_ptr<TestBox>> boxes;
            std::vector<Vector3> velocities;
            std::set<float> lowerEnds;
            CallLog log;
            const int count = 240;
            while (boxes.size() < count)
            {
                const float x = position(engine) * size.scale + size.offset;
                const float y = position(engine) * size.scale + size.offset;
                const float half = halfSize(engine) * size.scale;
                // The lower z end is one of 31 levels 4 apart, from -60 to 60 before scaling, plus
                // a jitter below 0.0001. Boxes on the same level therefore have lower ends within
                // the tolerance of each other.
                const float z = (static_cast<float>(level(engine)) * 4.0f - 60.0f) * size.scale + size.offset +
                                withinTolerance(engine);
                const float vx = velocity(engine) * size.scale;
                const float vy = velocity(engine) * size.scale;
                const float vz = velocity(engine) * size.scale;
                auto box = std::make_unique<TestBox>(Vector3(x, y, z + half), half);
                // A box whose lower end exactly equals an earlier one's is thrown away. Its draws
                // are already spent, so the next box uses new numbers.
                if (!lowerEnds.insert(box->GetBroadCollisionExtentMin().z).second)
                {
                    continue;
                }
                // Index boxes.size() is the position this box will take, so every third box has no
                // z motion.
                velocities.emplace_back(vx, vy, boxes.size() % 3 == 0 ? 0.0f : vz);
                log.Attach(*box);
                boxes.push_back(std::move(box));
            }
            SweepReference reference(boxes);
            std::vector<bool> registered(boxes.size(), false);
            CollisionManager manager;
            manager.StartAddRemoveBatch();
            for (std::size_t i = 0; i < boxes.size(); i += 2)
            {
                manager.Add(boxes[i].get());
                registered[i] = true;
            }
            manager.FinishAddRemoveBatch();
            reference.Rebuild(registered);
            const auto toggle = [&](const std::size_t i) {
                if (registered[i])
                {
                    manager.Remove(boxes[i].get());
                }
                else
                {
                    manager.Add(boxes[i].get());
                }
                registered[i] = !registered[i];
            };
            const float bound = 60.0f * size.scale;
            std::size_t pairsSeen = 0;
            for (std::size_t frame = 0; frame < 400; ++frame)
            {
                for (std::size_t i = 0; i < boxes.size(); ++i)
                {
                    // Past the bound only the velocity flips; the box still moves out this frame
                    // and comes back on the frames after.
                    Vector3 center = boxes[i]->Center() + velocities[i];
                    for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                    {
                        if (std::abs(center[axis] - size.offset) > bound)
                        {
                            velocities[i][axis] = -velocities[i][axis];
                        }
                    }
                    boxes[i]->MoveTo(center);
                    manager.Update(boxes[i].get());
                }
                if (frame % 37 == 5)
                {
                    // Each change outside a batch rebuilds.
                    const std::size_t start = frame % boxes.size();
                    // Up to nine boxes change, one at a time outside a batch, and the reference is
                    // re-sorted after each, as each change rebuilds.
                    for (std::size_t i = start; i < std::min(boxes.size(), start + 9); ++i)
                    {
                        toggle(i);
                        reference.Rebuild(registered);
                    }
                }
                if (frame % 11 == 3)
                {
                    manager.StartAddRemoveBatch();
                    // At frame 80 both picks land on box 80 (560 and 1040 are both 80 modulo 240),
                    // so the batch leaves the registered set as it was.
                    toggle((frame * 7) % boxes.size());
                    toggle((frame * 13) % boxes.size());
                    manager.FinishAddRemoveBatch();
                    reference.Rebuild(registered);
                }
                const std::vector<Call> calls = Transmitted(manager, log);
                // The calls must match the reference in order as well as content.
                ASSERT_EQ(calls, reference.Pairs()) << "seed " << seed << ", frame " << frame;
                // After an update with no removals, the list holds no blanks and lists the pairs
                // in exactly the order they were handed on.
                ASSERT_EQ(Listed(manager), calls) << "seed " << seed << ", frame " << frame;
                pairsSeen += calls.size();
            }
            // Ensures that the order checks above compared real pairs, not mostly empty frames.
            EXPECT_GT(pairsSeen, 4000u);
        }
    }

    TEST(InsertionSort, KeepsSortedInputAndReinsertsAtTheLowerBound)
    {
        const auto sorted = [](std::vector<float> mins) {
            std::vector<Detail::CollisionInterval> intervals;
            for (const float min : mins)
            {
                // Each interval's slot is its original position; only min takes part in the order.
                intervals.push_back(Detail::CollisionInterval{static_cast<std::uint32_t>(intervals.size()), min});
            }
            Detail::InsertionSort(intervals, Detail::CollisionIntervalComparator());
            std::vector<float> result;
            for (const Detail::CollisionInterval& interval : intervals)
            {
                result.push_back(interval.min);
            }
            return result;
        };
        EXPECT_EQ(sorted({}), std::vector<float>{});
        EXPECT_EQ(sorted({3.0f}), std::vector<float>{3.0f});
        EXPECT_EQ(sorted({1.0f, 2.0f, 3.0f, 4.0f}), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
        // 3 is moved in front of 4 and 0.5 goes to the front, with the order of the others kept.
        EXPECT_EQ(sorted({1.0f, 2.0f, 4.0f, 3.0f, 0.5f}), (std::vector<float>{0.5f, 1.0f, 2.0f, 3.0f, 4.0f}));
        // Within 0.0001 of an earlier lower end: moved in front of it.
        EXPECT_EQ(sorted({1.0f, 2.0f, 2.00005f}), (std::vector<float>{1.0f, 2.00005f, 2.0f}));
    }

    // The sweep by slabs against the plain active list on the same extents
    // in the same order: the same pairs in the same order, for scenes whose
    // slabs differ in kind. Extents are boxes of any proportions, ordered
    // by their lower z ends exactly or with ends within 0.0001 swapped.
    TEST(CollisionManager, SlabSweepFindsTheActiveListsPairsInItsOrder)
    {
        using Extent = CollisionManager_Impl::Extent;
        using Pair = CollisionManager_Impl::Pair;
        struct Scene
        {
            const char* name;
            std::size_t count;
            float reach;
            float minHalf;
            float maxHalf;
            // Every this many extents one spans the whole scene (0: none).
            std::size_t giantEvery;
            // All extents share one x interval: a single slab.
            bool oneColumn;
        };
        const Scene scenes[] = {
            {"unit", 3000, 6.0f, 0.05f, 0.3f, 0, false},
            {"demo", 3000, 300.0f, 5.0f, 15.0f, 0, false},
            {"demo with giants", 3000, 300.0f, 5.0f, 15.0f, 250, false},
            {"points and slivers", 2000, 0.002f, 0.0f, 0.00005f, 0, false},
            {"one column", 1500, 130.0f, 5.0f, 15.0f, 0, true},
            {"a few", 3, 10.0f, 5.0f, 15.0f, 0, false},
        };
        const unsigned seed = 31337u;
        std::mt19937 engine(seed);
        // Declared outside the scene loop, so that every extent's collidable pointer stays valid
        // and distinct across all scenes. The boxes only supply identities; their own extents are
        // never used here.
        std::vector<std::unique_ptr<TestBox>> owners;
        for (const Scene& scene : scenes)
        {
            SCOPED_TRACE(scene.name);
            std::uniform_real_distribution<float> position(-scene.reach, scene.reach);
            std::uniform_real_distribution<float> half(scene.minHalf, scene.maxHalf);
            std::uniform_real_distribution<float> withinTolerance(0.0f, 0.0001f);
            std::vector<Extent> extents;
            for (std::size_t i = 0; i < scene.count; ++i)
            {
                owners.push_back(std::make_unique<TestBox>(Vector3(0.0f, 0.0f, 0.0f), 1.0f));
                const float x = scene.oneColumn ? 0.0f : position(engine);
                const float y = position(engine);
                const float z = position(engine);
                // A giant's x and y half sizes equal the reach, so it spans the whole scene on
                // those axes and meets every slab.
                const bool giant = scene.giantEvery != 0 && i % scene.giantEvery == 0;
                const float halfX = giant ? scene.reach : half(engine);
                const float halfY = giant ? scene.reach : half(engine);
                const float halfZ = half(engine);
                // The fields are the x, y and z bounds in pairs of lower and upper ends, then the
                // owning collidable.
                extents.push_back(Extent{x - halfX, x + halfX, y - halfY, y + halfY, z - halfZ, z + halfZ,
                                         owners.back().get()});
            }
            // Sorted exactly by lower z end, the order that the plain case hands to both sweeps.
            std::sort(extents.begin(), extents.end(),
                      [](const Extent& a, const Extent& b) { return a.zMin < b.zMin; });
            for (const bool jittered : {false, true})
            {
                SCOPED_TRACE(jittered ? "lower ends within 0.0001 swapped" : "sorted exactly");
                std::vector<Extent> order = extents;
                if (jittered)
                {
                    // Neighbours' lower ends pulled within 0.0001 of each
                    // other, the later one just below: the tolerant order.
                    for (std::size_t i = 1; i < order.size(); i += 2)
                    {
                        // Each odd-indexed extent keeps its z length but is moved to start up to
                        // 0.0001 below the one before it. The order stays within the tolerance,
                        // though it is no longer exact.
                        const float lower = order[i - 1].zMin - withinTolerance(engine);
                        order[i].zMax += lower - order[i].zMin;
                        order[i].zMin = lower;
                    }
                }
                // Both orders must be within the range in which the slab sweep is used, or the
                // comparison below would not be meaningful.
                ASSERT_TRUE(CollisionManager_Impl::SlabSweep::Applies(order.data(), order.size()));
                std::vector<Pair> expected;
                CollisionManager_Impl::ActiveList active;
                active.Reserve(order.size());
                for (const Extent& extent : order)
                {
                    // The active list, fed one extent at a time in the same order, is the
                    // reference.
                    active.Sweep(extent, expected);
                }
                std::vector<Pair> found;
                CollisionManager_Impl::SlabSweep slabs;
                slabs.Sweep(order.data(), order.size(), found);
                ASSERT_EQ(found, expected) << "seed " << seed;
                if (scene.count > 100)
                {
                    // In larger scenes more than one pair in ten extents is required, so that a
                    // sweep finding too few pairs cannot match by accident.
                    EXPECT_GT(found.size(), scene.count / 10) << "seed " << seed;
                }
            }
        }
    }

    // Where the active list drops an extent for one met later that ends
    // below it, or one met after an extent's end comes before a lower end
    // within it, the sweep by slabs does not apply.
    TEST(CollisionManager, SlabSweepDoesNotApplyWhereTheOrderIsOff)
    {
        using Extent = CollisionManager_Impl::Extent;
        struct Case
        {
            const char* name;
            std::vector<Extent> extents;
            bool applies;
        };
        const Case cases[] = {
            {"in order", {{0, 1, 0, 1, 0.0f, 1.0f}, {0, 1, 0, 1, 0.5f, 2.0f}, {0, 1, 0, 1, 3.0f, 4.0f}}, true},
            {"level within 0.0001, the later below",
             {{0, 1, 0, 1, 1.00005f, 2.0f}, {0, 1, 0, 1, 1.0f, 1.5f}}, true},
            {"a later one ends below", {{0, 1, 0, 1, 0.0f, 1.0f}, {0, 1, 0, 1, -5.0f, -4.0f}}, false},
            {"an earlier lower end past an end",
             {{0, 1, 0, 1, 0.0f, 10.0f}, {0, 1, 0, 1, 3.0f, 4.0f}, {0, 1, 0, 1, 2.0f, 2.5f}}, false},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            EXPECT_EQ(CollisionManager_Impl::SlabSweep::Applies(testCase.extents.data(), testCase.extents.size()),
                      testCase.applies);
        }
    }

    // Boxes drifting coherently through the demo's box for 1000 frames, some
    // added and removed along the way: every frame the manager reports each
    // overlapping pair once and nothing else.
    TEST(CollisionManager, ReportsExactlyTheBruteForcePairsEveryFrame)
    {
        const unsigned seed = 777013u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> position(-130.0f, 130.0f);
        std::uniform_real_distribution<float> velocity(-1.0f, 1.0f);
        std::uniform_real_distribution<float> halfSize(2.5f, 13.0f);
        std::uniform_int_distribution<int> coin(0, 9);
        struct Body
        {
            std::unique_ptr<TestBox> box;
            Vector3 velocity;
            bool registered = false;
        };
        CallLog log;
        std::vector<Body> bodies;
        for (int i = 0; i < 300; ++i)
        {
            const Vector3 center = Testing::DrawVector3(engine, position);
            const Vector3 drift = Testing::DrawVector3(engine, velocity);
            const float half = halfSize(engine);
            bodies.push_back(Body{std::make_unique<TestBox>(center, half), drift});
            log.Attach(*bodies.back().box);
        }
        CollisionManager manager;
        manager.StartAddRemoveBatch();
        // Even indices start registered, added in one batch so that the manager rebuilds once.
        for (std::size_t i = 0; i < bodies.size(); i += 2)
        {
            manager.Add(bodies[i].box.get());
            bodies[i].registered = true;
        }
        manager.FinishAddRemoveBatch();

        std::size_t pairsSeen = 0;
        for (int frame = 0; frame < 1000; ++frame)
        {
            for (Body& body : bodies)
            {
                Vector3 center = body.box->Center() + body.velocity;
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    if (std::abs(center[axis]) > 130.0f)
                    {
                        body.velocity[axis] = -body.velocity[axis];
                    }
                }
                body.box->MoveTo(center);
                manager.Update(body.box.get());
            }
            if (frame % 50 == 7)
            {
                const std::size_t changed = static_cast<std::size_t>(frame) % bodies.size();
                // Twenty consecutive bodies change registration. The start is frame modulo 300, at
                // most 257 on these frames, so the run stays inside the 300 bodies.
                for (std::size_t i = changed; i < changed + 20; ++i)
                {
                    Body& body = bodies[i];
                    if (body.registered)
                    {
                        manager.Remove(body.box.get());
                    }
                    else
                    {
                        manager.Add(body.box.get());
                    }
                    body.registered = !body.registered;
                }
            }
            if (coin(engine) == 0)
            {
                // A batch that adds one and removes another.
                manager.StartAddRemoveBatch();
                // One body in ten frames on average, chosen by frame; the batch brackets a single
                // add or removal.
                const std::size_t i = static_cast<std::size_t>(frame * 7) % bodies.size();
                if (bodies[i].registered)
                {
                    manager.Remove(bodies[i].box.get());
                }
                else
                {
                    manager.Add(bodies[i].box.get());
                }
                bodies[i].registered = !bodies[i].registered;
                manager.FinishAddRemoveBatch();
            }

            PairSet expected;
            for (std::size_t i = 0; i < bodies.size(); ++i)
            {
                for (std::size_t j = i + 1; j < bodies.size(); ++j)
                {
                    // Brute force over every registered pair, using the same 0.0001 tolerance as
                    // the manager.
                    if (bodies[i].registered && bodies[j].registered && BoxesOverlap(*bodies[i].box, *bodies[j].box))
                    {
                        expected.insert(Unordered(bodies[i].box.get(), bodies[j].box.get()));
                    }
                }
            }
            const std::vector<Call> calls = Transmitted(manager, log);
            ASSERT_EQ(manager.Validate(), "") << "seed " << seed << ", frame " << frame;
            const PairSet reported = UnorderedPairs(calls);
            // The set merges a pair listed twice, so a size below the call count means a
            // duplicate.
            ASSERT_EQ(reported.size(), calls.size()) << "seed " << seed << ", frame " << frame << ": a pair twice";
            ASSERT_EQ(reported, expected) << "seed " << seed << ", frame " << frame;
            pairsSeen += calls.size();
        }
        EXPECT_GT(pairsSeen, 1000u);
    }

    // An extent with a NaN or infinite bound never pairs with anything, and
    // the others pair exactly as they would without it: each frame some
    // boxes jump to a non-finite centre and back, two have a half size that
    // is infinite or NaN throughout.
    TEST(CollisionManager, NonFiniteExtentsNeverPairAndTheRestPairAsAlone)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        const Vector3 nowhere[] = {Vector3(nan, nan, nan), Vector3(nan, 0.0f, 0.0f), Vector3(0.0f, 0.0f, infinity),
                                   Vector3(-infinity, 10.0f, 0.0f), Vector3(0.0f, nan, -infinity)};
        const unsigned seed = 5150u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> position(-60.0f, 60.0f);
        std::uniform_real_distribution<float> velocity(-1.0f, 1.0f);
        std::uniform_real_distribution<float> halfSize(5.0f, 15.0f);
        struct Body
        {
            std::unique_ptr<TestBox> box;
            Vector3 velocity;
            // The centre is tracked outside the box, so that a box sent to a non-finite centre for
            // one frame returns to its proper path on the next.
            Vector3 center;
        };
        CallLog log;
        std::vector<Body> bodies;
        for (int i = 0; i < 40; ++i)
        {
            const Vector3 center = Testing::DrawVector3(engine, position);
            const Vector3 drift = Testing::DrawVector3(engine, velocity);
            const float half = halfSize(engine);
            bodies.push_back(Body{std::make_unique<TestBox>(center, half), drift, center});
        }
        // An infinite half size gives an extent of minus to plus infinity on every axis. It would
        // overlap everything, but being non-finite it pairs with nothing.
        bodies.push_back(Body{std::make_unique<TestBox>(Vector3(), infinity), Vector3(), Vector3()});
        // A NaN half size makes every bound NaN, leaving the centre irrelevant.
        bodies.push_back(Body{std::make_unique<TestBox>(Vector3(1.0f, 2.0f, 3.0f), nan), Vector3(), Vector3()});
        CollisionManager manager;
        manager.StartAddRemoveBatch();
        for (Body& body : bodies)
        {
            log.Attach(*body.box);
            manager.Add(body.box.get());
        }
        manager.FinishAddRemoveBatch();

        // Expected pairs leave out every box with any non-finite bound, whether NaN or infinite.
        const auto finiteExtent = [](const Collidable& collidable) {
            return collidable.GetBroadCollisionExtentMin().isFinite() &&
                   collidable.GetBroadCollisionExtentMax().isFinite();
        };
        std::size_t pairsSeen = 0;
        std::size_t framesWithNonFinite = 0;
        for (int frame = 0; frame < 300; ++frame)
        {
            for (std::size_t i = 0; i < 40; ++i)
            {
                Body& body = bodies[i];
                body.center += body.velocity;
                for (const Vector3::Coordinate axis : {Vector3::X, Vector3::Y, Vector3::Z})
                {
                    if (std::abs(body.center[axis]) > 60.0f)
                    {
                        body.velocity[axis] = -body.velocity[axis];
                    }
                }
                // Every fifth frame a few boxes are nowhere until the next.
                const bool lost = frame % 5 == 2 && i % 7 == static_cast<std::size_t>(frame) % 7;
                body.box->MoveTo(lost ? nowhere[(i + static_cast<std::size_t>(frame)) % std::size(nowhere)]
                                      : body.center);
                manager.Update(body.box.get());
            }

            PairSet expected;
            for (std::size_t i = 0; i < bodies.size(); ++i)
            {
                for (std::size_t j = i + 1; j < bodies.size(); ++j)
                {
                    const TestBox& a = *bodies[i].box;
                    const TestBox& b = *bodies[j].box;
                    if (finiteExtent(a) && finiteExtent(b) && BoxesOverlap(a, b))
                    {
                        expected.insert(Unordered(&a, &b));
                    }
                }
            }
            const std::vector<Call> calls = Transmitted(manager, log);
            ASSERT_EQ(manager.Validate(), "") << "seed " << seed << ", frame " << frame;
            const PairSet reported = UnorderedPairs(calls);
            ASSERT_EQ(reported.size(), calls.size()) << "seed " << seed << ", frame " << frame << ": a pair twice";
            ASSERT_EQ(reported, expected) << "seed " << seed << ", frame " << frame;
            pairsSeen += calls.size();
            framesWithNonFinite += frame % 5 == 2 ? 1 : 0;
        }
        EXPECT_GT(pairsSeen, 300u);
        // Frames 2, 7, ..., 297 are the 300 / 5 = 60 frames with frame % 5 == 2.
        EXPECT_EQ(framesWithNonFinite, 60u);
    }

    TEST(CollisionManager, SteadyStateFramesAllocateNothing)
    {
        std::vector<std::unique_ptr<TestBox>> boxes;
        std::size_t resolved = 0;
        for (int i = 0; i < 200; ++i)
        {
            // Grid spacing 6 with half size 3.5 makes each box reach 7 across, so neighbours on
            // the grid overlap by 1. The 200 boxes form two layers of 10 by 10.
            const float x = static_cast<float>(i % 10) * 6.0f;
            const float y = static_cast<float>((i / 10) % 10) * 6.0f;
            const float z = static_cast<float>(i / 100) * 6.0f;
            boxes.push_back(std::make_unique<TestBox>(Vector3(x, y, z), 3.5f));
            boxes.back()->onCollision = [&resolved](TestBox&, Collidable&) { ++resolved; };
        }
        CollisionManager manager;
        manager.StartAddRemoveBatch();
        for (const auto& box : boxes)
        {
            manager.Add(box.get());
        }
        manager.FinishAddRemoveBatch();
        const auto frame = [&](const float step) {
            for (const auto& box : boxes)
            {
                // Every box moves by the same step, so the set of pairs never changes and the
                // frames are in a steady state.
                box->MoveTo(box->Center() + Vector3(step, -step, step));
                manager.Update(box.get());
            }
            manager.UpdateCollisions();
            manager.TransmitCollisions();
        };
        // Two frames before measuring let the manager's buffers grow to the size these frames
        // need.
        frame(0.01f);
        frame(0.01f);
        EXPECT_EQ(Testing::AllocationsOf([&] {
                      for (int i = 0; i < 10; ++i)
                      {
                          frame(0.01f);
                      }
                  }),
                  0u);
        // Ensures that the measured frames found and transmitted pairs, and did not allocate
        // nothing only because they did nothing.
        EXPECT_GT(resolved, 0u);
    }

    // Demo-sized boxes swinging through each other, so that every frame
    // re-sorts the list, the sweep's active list fills and empties and the
    // number of pairs changes. The motion repeats every PERIOD frames: once
    // one period has run, the next needs no memory the first did not.
    TEST(CollisionManager, FramesOfAShufflingSceneAllocateNothingOnceWarm)
    {
        constexpr int PERIOD = 60;
        const unsigned seed = 9001u;
        std::mt19937 engine(seed);
        std::uniform_real_distribution<float> position(-130.0f, 130.0f);
        std::uniform_real_distribution<float> swing(-20.0f, 20.0f);
        std::uniform_real_distribution<float> halfSize(5.0f, 15.0f);
        std::vector<std::unique_ptr<TestBox>> boxes;
        std::vector<Vector3> rests;
        std::vector<Vector3> swings;
        std::size_t resolved = 0;
        CollisionManager manager;
        manager.StartAddRemoveBatch();
        for (int i = 0; i < 300; ++i)
        {
            rests.push_back(Testing::DrawVector3(engine, position));
            swings.push_back(Testing::DrawVector3(engine, swing));
            const float half = halfSize(engine);
            boxes.push_back(std::make_unique<TestBox>(rests.back(), half));
            boxes.back()->onCollision = [&resolved](TestBox&, Collidable&) { ++resolved; };
            manager.Add(boxes.back().get());
        }
        manager.FinishAddRemoveBatch();
        std::set<std::size_t> pairCounts;
        const auto frame = [&](const int number) {
            // Out to the full swing and back, the same positions each period.
            const int phase = number % PERIOD;
            // The reach rises linearly from 0 at phase 0 to 1 at phase 30 and falls back. For
            // example, phase 15 gives 15 / 30 = 0.5. Positions depend only on the phase, so the
            // second period repeats the first exactly.
            const float reach = static_cast<float>(std::min(phase, PERIOD - phase)) / static_cast<float>(PERIOD / 2);
            for (std::size_t i = 0; i < boxes.size(); ++i)
            {
                boxes[i]->MoveTo(rests[i] + swings[i] * reach);
                manager.Update(boxes[i].get());
            }
            const std::size_t before = resolved;
            manager.UpdateCollisions();
            manager.TransmitCollisions();
            pairCounts.insert(resolved - before);
        };
        // The first period is the warm-up, growing every buffer to the largest size the motion
        // needs.
        for (int number = 0; number < PERIOD; ++number)
        {
            frame(number);
        }
        std::size_t allocations = 0;
        for (int number = PERIOD; number < 2 * PERIOD; ++number)
        {
            allocations += Testing::AllocationsOf([&] { frame(number); });
        }
        EXPECT_EQ(allocations, 0u) << "seed " << seed;
        // More than five different per-frame pair counts show that the scene really changes its
        // pairs within a period.
        EXPECT_GT(pairCounts.size(), 5u) << "the pairs should come and go";
    }
}
