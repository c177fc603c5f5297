#pragma once

// Test access to a collision manager's parts, so that a test can break one
// invariant on purpose and see Validate name it. Built into the tests only.

namespace Quarn
{
    class CollisionManager_Impl;

    namespace Testing
    {
        /// The invariants of a CollisionManager that tests break on purpose.
        enum class CollisionManagerFault
        {
            SlotOfAnotherObject,
            WrongSortKey,
            FreeSlotInUse,
            SlotNeitherUsedNorFree,
            RegisteredMiscounted,
            HandleLost,
            OtherHandleAstray,
            SortedEntryMissing,
            SortedEntryTwice,
            SortedEntryRemoved,
            SortedLowerEndStale,
            SortedOutOfOrder,
            PairHalfBlank,
            PairWithItself,
            PairTwice,
            PairWithRemovedObject,
            PairMissing,
            PairNotOverlapping,
            PairReversed
        };

        /// Breaks fault's invariant in a manager's parts so that a test can
        /// see Validate name it. The manager needs three registered objects,
        /// the first two overlapping after an UpdateCollisions, the third
        /// apart from both and with a larger z lower end.
        void InjectFault(CollisionManager_Impl& impl, CollisionManagerFault fault);
    }
}
