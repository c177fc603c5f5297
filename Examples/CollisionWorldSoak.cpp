// Runs the demo's world headless for a long simulated time on one seed and
// checks every frame that nothing has gone wrong: no NaN, every centre inside
// the box, speeds and angular speeds in their range, unit directions,
// rotations orthonormal and every vertex inside the bounding sphere the broad
// phase uses. Prints the resident memory every report interval and fails when
// it grows after the first report (the warm-up); reports how many pairs of
// solids stay in contact for more than a second and the longest such run.
// scripts/soak runs it for several seeds, a process per core, so the world
// runs on one thread unless --threads asks for more.
//
//   QuarnCollisionWorldSoak --seed S [--hours H | --frames N] [--solids N]
//     [--box-half-size H] [--report-every N] [--rotation-bound E]
//     [--memory-slack-kib K] [--threads N]
//
// Exit status 0 when no check failed, 1 when one did, 2 on a usage error.
#include "Examples/CollisionWorld.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{
    using Quarn::Examples::CollidableMesh;
    using Quarn::Examples::CollisionWorld;
    using Quarn::MotionProperties;
    using Quarn::Transformation;
    using Quarn::Vector3;

    // Sixty frames make one simulated second: FRAME_TIME is what each Step advances the world by,
    // and FRAME_DURATION is what the fake clock advances by.
    constexpr int FRAMES_PER_SECOND = 60;
    constexpr double FRAME_TIME = 1.0 / FRAMES_PER_SECOND;
    // 1/60 s is 16,666,666.67 ns, rounded here to 16,666,667, so the clock gains about 72 us over
    // an hour's 216,000 frames; the cool-down sees whole frames either way.
    constexpr std::chrono::nanoseconds FRAME_DURATION{16'666'667};
    // 3600 × 60 = 216,000 frames per simulated hour, the default run length and the factor --hours
    // multiplies by.
    constexpr std::int64_t FRAMES_PER_HOUR = 3600 * FRAMES_PER_SECOND;

    // The command line's settings with their defaults; seedGiven lets a given seed of 0 be told
    // apart from no seed at all.
    struct Options
    {
        std::uint32_t seed = 0;
        bool seedGiven = false;
        std::int64_t frames = FRAMES_PER_HOUR;
        std::size_t solids = CollisionWorld::NUMBER_OF_SOLIDS;
        float boxHalfSize = CollisionWorld::BOX_HALF_SIZE;
        // The first report only fixes the memory baseline, so a run shorter than this checks
        // memory once at its last frame and never compares it.
        std::int64_t reportEvery = 100'000;
        double rotationBound = 1e-5;
        // With 0, any growth past the warm-up reading is a violation.
        long memorySlackKiB = 0;
        // One thread by default, since the soak script already runs a process per core.
        std::size_t threads = 1;
    };

    // Prints the problem and the usage line to stderr and exits with status 2, so callers need
    // nothing after it.
    [[noreturn]] void Usage(const std::string& problem)
    {
        std::fprintf(stderr,
                     "%s\nusage: QuarnCollisionWorldSoak --seed S [--hours H | --frames N] [--solids N] "
                     "[--box-half-size H] [--report-every N] [--rotation-bound E] [--memory-slack-kib K] "
                     "[--threads N]\n",
                     problem.c_str());
        std::exit(2);
    }

    // Consumes the argument after argv[index] as a non-negative finite number and moves index onto
    // it, so Parse's loop then steps past the value.
    double NumberAfter(const int argc, char** argv, int& index)
    {
        if (index + 1 >= argc)
        {
            Usage(std::string(argv[index]) + " needs a value");
        }
        ++index;
        char* end = nullptr;
        const double value = std::strtod(argv[index], &end);
        // end == argv[index] means nothing was read; *end != '\0' rejects trailing text such as
        // "3x"; "inf" and "nan" parse but fail isfinite.
        if (end == argv[index] || *end != '\0' || !std::isfinite(value) || value < 0.0)
        {
            Usage(std::string("not a number of at least 0: ") + argv[index]);
        }
        return value;
    }

    Options Parse(const int argc, char** argv)
    {
        Options options;
        for (int index = 1; index < argc; ++index)
        {
            const std::string option = argv[index];
            if (option == "--seed")
            {
                // A fractional seed is truncated: --seed 7.9 runs seed 7.
                options.seed = static_cast<std::uint32_t>(NumberAfter(argc, argv, index));
                options.seedGiven = true;
            }
            else if (option == "--hours")
            {
                // Rounded to whole frames: --hours 0.25 gives 54,000.
                options.frames = std::llround(NumberAfter(argc, argv, index) * static_cast<double>(FRAMES_PER_HOUR));
            }
            else if (option == "--frames")
            {
                // llround rounds halves away from zero: --frames 2.5 runs 3 frames.
                options.frames = std::llround(NumberAfter(argc, argv, index));
            }
            else if (option == "--solids")
            {
                options.solids = static_cast<std::size_t>(NumberAfter(argc, argv, index));
            }
            else if (option == "--box-half-size")
            {
                options.boxHalfSize = static_cast<float>(NumberAfter(argc, argv, index));
            }
            else if (option == "--report-every")
            {
                // Kept at least 1 so that frame % reportEvery in main never divides by zero;
                // --report-every 0 reports every frame.
                options.reportEvery = std::max<std::int64_t>(1, std::llround(NumberAfter(argc, argv, index)));
            }
            else if (option == "--rotation-bound")
            {
                options.rotationBound = NumberAfter(argc, argv, index);
            }
            else if (option == "--memory-slack-kib")
            {
                options.memorySlackKiB = std::lround(NumberAfter(argc, argv, index));
            }
            else if (option == "--threads")
            {
                // 0 is passed on as is; SetThreadCount counts it as 1.
                options.threads = static_cast<std::size_t>(NumberAfter(argc, argv, index));
            }
            else
            {
                Usage("unknown option " + option);
            }
        }
        // Checked after the loop, so --seed may stand anywhere on the line.
        if (!options.seedGiven)
        {
            Usage("--seed is required");
        }
        return options;
    }

    /// The process's resident memory in KiB, from the kernel's page count.
    long ResidentKiB()
    {
        // Linux's statm holds the program size and then the resident size, both in pages; if it
        // cannot be read, both stay 0 and the result is 0.
        std::ifstream statm("/proc/self/statm");
        long sizePages = 0;
        long residentPages = 0;
        statm >> sizePages >> residentPages;
        // The page size is divided first: 4096-byte pages give 4 KiB each, so 1,000 resident pages
        // read as 4,000 KiB.
        return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
    }

    /// The largest element of |R^T R - I| for the rotation block.
    double OrthonormalityError(const Transformation& rotation)
    {
        double largest = 0.0;
        for (unsigned int i = 0; i < 3; ++i)
        {
            for (unsigned int j = 0; j < 3; ++j)
            {
                double dot = 0.0;
                for (unsigned int k = 0; k < 3; ++k)
                {
                    // Entry (i, j) of R^T R is the dot product of rotation(·, i) and rotation(·,
                    // j), summed in double so the check adds little rounding of its own.
                    dot += static_cast<double>(rotation(k, i)) * static_cast<double>(rotation(k, j));
                }
                // The diagonal should be 1 and the rest 0; a column of length 1.00001 gives about
                // 2e-5 here.
                largest = std::max(largest, std::abs(dot - (i == j ? 1.0 : 0.0)));
            }
        }
        return largest;
    }

    /// Counts the failed checks of each kind and prints the first few.
    class Violations
    {
    public:
        explicit Violations(const std::uint32_t seed) : seed(seed) {}

        void Report(const char* kind, const std::int64_t frame, const std::size_t solid, const std::string& detail)
        {
            // The first report of a kind inserts it with a count of 0 before the increment.
            std::int64_t& count = counts[kind];
            ++count;
            ++total;
            // Only the first ten of each kind are printed; later ones are still counted, so Total
            // decides the exit status.
            if (count <= PRINTED_PER_KIND)
            {
                std::printf("seed %u: violation (%s) at frame %lld, solid %zu: %s\n", seed, kind,
                            static_cast<long long>(frame), solid, detail.c_str());
            }
        }

        [[nodiscard]] std::int64_t Total() const { return total; }

        void PrintCounts() const
        {
            // Kinds come out in the unordered map's order, which need not be the order they first
            // failed in.
            for (const auto& [kind, count] : counts)
            {
                std::printf("seed %u: %lld violations (%s)\n", seed, static_cast<long long>(count), kind.c_str());
            }
        }

    private:
        static constexpr std::int64_t PRINTED_PER_KIND = 10;
        std::uint32_t seed;
        std::unordered_map<std::string, std::int64_t> counts;
        std::int64_t total = 0;
    };

    std::string Describe(const Vector3& v)
    {
        // %.9g gives nine significant digits, enough to tell any two floats apart.
        char text[96];
        std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", static_cast<double>(v.x), static_cast<double>(v.y),
                      static_cast<double>(v.z));
        return text;
    }

    std::uint64_t TotalResponses(const CollisionWorld& world)
    {
        // Summed in 64 bits and halved, counting a contact once when each of its two solids
        // records it.
        std::uint64_t participations = 0;
        for (const CollidableMesh& solid : world.GetSolids())
        {
            participations += solid.GetResponseCount();
        }
        return participations / 2;
    }

    /// Runs of consecutive frames in which two solids' triangles touch.
    class ContactRuns
    {
    public:
        /// Marks the pairs that touch in this frame; a run that did not
        /// continue into it has ended.
        void Update(std::vector<CollidableMesh>& solids, const std::int64_t frame)
        {
            // A sweep along x over the bounding spheres, copied into one
            // array in sweep order: only spheres that overlap are handed to
            // the narrow phase, so that ten thousand solids are checked in
            // time proportional to their neighbours.
            spheres.clear();
            for (std::size_t k = 0; k < solids.size(); ++k)
            {
                const Vector3 centre = solids[k].GetCentroid();
                const float radius = solids[k].GetMaxDistanceToCenter();
                // lowX, the sphere's left end on x, is the sort key; the solid's index survives
                // sorting so results map back to solids.
                spheres.push_back({centre.x - radius, centre, radius, k});
            }
            std::sort(spheres.begin(), spheres.end(),
                      [](const SweptSphere& a, const SweptSphere& b) { return a.lowX < b.lowX; });
            for (std::size_t first = 0; first < spheres.size(); ++first)
            {
                const SweptSphere& a = spheres[first];
                const float highX = a.centre.x + a.radius;
                // Since spheres are sorted by lowX, the first one starting right of a's right end
                // ends the scan: a at x 0 with radius 10 stops at a sphere whose lowX is 10.5.
                for (std::size_t second = first + 1; second < spheres.size() && spheres[second].lowX <= highX;
                     ++second)
                {
                    const SweptSphere& b = spheres[second];
                    const float reach = a.radius + b.radius;
                    // Squared distance against squared reach needs no square root; only spheres
                    // that overlap reach the costly triangle test.
                    if ((a.centre - b.centre).squaredNorm() <= reach * reach &&
                        NarrowPhaseTouch(solids[a.solid], solids[b.solid]))
                    {
                        // Smaller index first, so (7, 3) and (3, 7) share one key: solids 3 and 7
                        // give 3·2^32 + 7.
                        const std::uint64_t key = Key(std::min(a.solid, b.solid), std::max(a.solid, b.solid));
                        // try_emplace keeps the first frame of a run already going and starts a
                        // new one at this frame; last becomes this frame either way.
                        runs.try_emplace(key, Run{frame, frame}).first->second.last = frame;
                    }
                }
            }
            for (auto entry = runs.begin(); entry != runs.end();)
            {
                // A run whose last frame is not this one had no touch this frame, so it ends;
                // erase hands back the next entry, keeping the loop valid.
                if (entry->second.last != frame)
                {
                    End(entry->first, entry->second);
                    entry = runs.erase(entry);
                }
                else
                {
                    ++entry;
                }
            }
        }

        /// Ends every run still going.
        void Finish()
        {
            // Called after the last frame, so runs that were still going are measured too.
            for (const auto& [key, run] : runs)
            {
                End(key, run);
            }
            runs.clear();
        }

        [[nodiscard]] std::int64_t LongerThanASecond() const { return longerThanASecond; }
        [[nodiscard]] std::int64_t Longest() const { return longest; }
        [[nodiscard]] std::uint64_t LongestPair() const { return longestPair; }

    private:
        struct Run
        {
            std::int64_t first;
            std::int64_t last;
        };

        static std::uint64_t Key(const std::size_t i, const std::size_t j)
        {
            return (static_cast<std::uint64_t>(i) << 32) | static_cast<std::uint64_t>(j);
        }

        static bool NarrowPhaseTouch(CollidableMesh& a, CollidableMesh& b)
        {
            // The touching triangles are written here and thrown away; only whether any exist
            // matters.
            Quarn::Triangle<Vector3> mine;
            Quarn::Triangle<Vector3> theirs;
            return a.GetCollidableMeshIntersection(b, mine, theirs);
        }

        void End(const std::uint64_t key, const Run& run)
        {
            // Both ends count: a run from frame 5 to frame 65 is 61 frames, just over one second.
            const std::int64_t length = run.last - run.first + 1;
            if (length > FRAMES_PER_SECOND)
            {
                ++longerThanASecond;
            }
            // Strictly greater, so among equally long runs the first to end is kept.
            if (length > longest)
            {
                longest = length;
                longestPair = key;
            }
        }

        struct SweptSphere
        {
            float lowX;
            Vector3 centre;
            float radius;
            std::size_t solid;
        };

        // Runs still going, keyed by Key; Update removes each run in the frame it ends.
        std::unordered_map<std::uint64_t, Run> runs;
        std::vector<SweptSphere> spheres;
        std::int64_t longerThanASecond = 0;
        std::int64_t longest = 0;
        std::uint64_t longestPair = 0;
    };
}

int main(const int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    const std::uint32_t seed = options.seed;
    const float half = options.boxHalfSize;

    // The cool-down reads a clock that advances only with the frames, so
    // that the run depends on nothing but the seed.
    CollidableMesh::TimePoint now{std::chrono::seconds(1'000'000)};
    // The lambda holds now by reference, so each advance of now in the loop moves the clock every
    // solid reads.
    CollisionWorld world(seed, [&now] { return now; }, options.solids, half);
    // GetThreadCount then gives the count actually used, 1 on a build without threads however many
    // were asked for.
    world.SetThreadCount(options.threads);
    std::vector<CollidableMesh>& solids = world.GetSolids();
    // Each solid's largest distance from its centre, from start-up: the
    // broad phase's sphere, which a turn must never make too small.
    std::vector<float> radii;
    for (const CollidableMesh& solid : solids)
    {
        radii.push_back(solid.GetMaxDistanceToCenter());
    }

    std::printf("seed %u: %zu solids in +-%g, %lld frames (%.3g simulated h), %zu threads\n", seed, solids.size(),
                static_cast<double>(half), static_cast<long long>(options.frames),
                static_cast<double>(options.frames) / static_cast<double>(FRAMES_PER_HOUR), world.GetThreadCount());
    const long startKiB = ResidentKiB();
    std::printf("seed %u: frame 0: resident %ld KiB\n", seed, startKiB);
    std::fflush(stdout);

    Violations violations(seed);
    ContactRuns contacts;
    // -1 marks that no report has fixed the warm-up baseline yet.
    long warmedUpKiB = -1;
    long endKiB = startKiB;
    double largestRotationError = 0.0;
    double largestVertexExcess = 0.0;
    // Each extreme starts at the opposite end of its range (speeds 10 to 20, spins 1 to 3), so the
    // first finite value replaces it.
    float slowest = 20.0f;
    float fastest = 10.0f;
    float slowestSpin = 3.0f;
    float fastestSpin = 1.0f;
    // Wall-clock time only for the closing rate; the world never reads it.
    const auto wallStart = std::chrono::steady_clock::now();

    for (std::int64_t frame = 1; frame <= options.frames; ++frame)
    {
        // Advanced before the step, so frame 1 already reads 1,000,000 s plus one frame.
        now += FRAME_DURATION;
        world.Step(FRAME_TIME);

        // Each response may widen the range of all speeds, and of all
        // angular speeds, by the 0.0001 slack of its clamp.
        const float slack = 0.0001f * static_cast<float>(TotalResponses(world) + 1);
        for (std::size_t k = 0; k < solids.size(); ++k)
        {
            const CollidableMesh& solid = solids[k];
            const MotionProperties& motion = solid.GetMotion();
            const Vector3 centre = solid.Position();
            const Transformation& rotation = solid.CurrentRotation();
            if (!centre.isFinite() || !motion.direction.isFinite() || !motion.rotationAxis.isFinite() ||
                !std::isfinite(motion.speed) || !std::isfinite(motion.angularSpeed) || !rotation.IsFinite())
            {
                violations.Report("NaN or infinity", frame, k,
                                  "centre " + Describe(centre) + ", direction " + Describe(motion.direction) +
                                      ", speed " + std::to_string(motion.speed) + ", axis " +
                                      Describe(motion.rotationAxis) + ", angular speed " +
                                      std::to_string(motion.angularSpeed));
                // The rest of the checks and the running extremes are skipped for this solid,
                // since every comparison with a NaN is false.
                continue;
            }
            // Written as "not all inside", so a centre exactly on a wall counts as outside.
            if (!(std::fabs(centre.x) < half && std::fabs(centre.y) < half && std::fabs(centre.z) < half))
            {
                violations.Report("centre outside the box", frame, k, "centre " + Describe(centre));
            }
            // After 50 responses the slack is 0.0051, so speeds in [9.9949, 20.0051] pass.
            if (motion.speed < 10.0f - slack || motion.speed > 20.0f + slack)
            {
                violations.Report("speed out of range", frame, k, std::to_string(motion.speed));
            }
            if (motion.angularSpeed < 1.0f - slack || motion.angularSpeed > 3.0f + slack)
            {
                violations.Report("angular speed out of range", frame, k, std::to_string(motion.angularSpeed));
            }
            // The direction's length may differ from 1 by up to 1e-4.
            if (std::fabs(motion.direction.norm() - 1.0f) > 1e-4f)
            {
                violations.Report("direction not unit", frame, k, Describe(motion.direction));
            }
            const double rotationError = OrthonormalityError(rotation);
            largestRotationError = std::max(largestRotationError, rotationError);
            if (rotationError > options.rotationBound)
            {
                violations.Report("rotation not orthonormal", frame, k, "|R^T R - I| = " + std::to_string(rotationError));
            }
            const Transformation& model = solid.CurrentModelTransformation();
            const Vector3& centroid = solid.GetCentroid();
            const auto radius = static_cast<double>(radii[k]);
            // World coordinates carry float rounding that grows with their
            // size: a few units in the last place of the largest of them,
            // beyond the slack relative to the radius.
            const double largestCoordinate =
                std::max({std::fabs(centroid.x), std::fabs(centroid.y), std::fabs(centroid.z)}) + radius;
            // A centroid at 120 with radius 10 gives a largest coordinate of 130 and an allowance
            // of 1e-5 + 4.77e-7 × 13, about 1.62e-5.
            const double allowedExcess = 1e-5 + 4.0 * FLT_EPSILON * largestCoordinate / radius;
            for (const Vector3& position : solid.GetPositions())
            {
                // Each model-space vertex is placed by the current model transformation; a
                // negative excess means it lies inside the start-up radius.
                const double excess =
                    static_cast<double>((model.MultVertex(position) - centroid).norm()) / radius - 1.0;
                largestVertexExcess = std::max(largestVertexExcess, excess);
                if (excess > allowedExcess)
                {
                    violations.Report("vertex outside the bounding sphere", frame, k,
                                      "beyond by a fraction " + std::to_string(excess) + " of the radius");
                }
            }
            slowest = std::min(slowest, motion.speed);
            fastest = std::max(fastest, motion.speed);
            slowestSpin = std::min(slowestSpin, motion.angularSpeed);
            fastestSpin = std::max(fastestSpin, motion.angularSpeed);
        }
        // Contact runs are measured on the poses this frame's Step left.
        contacts.Update(solids, frame);

        // Reports fall on multiples of reportEvery and on the last frame: 250,000 frames every
        // 100,000 report at 100,000, 200,000 and 250,000.
        if (frame % options.reportEvery == 0 || frame == options.frames)
        {
            endKiB = ResidentKiB();
            std::printf("seed %u: frame %lld: resident %ld KiB, %llu responses, largest |R^T R - I| %.3g\n", seed,
                        static_cast<long long>(frame), endKiB,
                        static_cast<unsigned long long>(TotalResponses(world)), largestRotationError);
            std::fflush(stdout);
            // The first report is the baseline, so allocations made while the run warms up are not
            // counted as growth.
            if (warmedUpKiB < 0)
            {
                warmedUpKiB = endKiB;
            }
            else if (endKiB > warmedUpKiB + options.memorySlackKiB)
            {
                // Solid 0 stands in the report because this check is of the whole process, not of
                // one solid.
                violations.Report("memory grew after the warm-up", frame, 0,
                                  std::to_string(endKiB) + " KiB against " + std::to_string(warmedUpKiB) +
                                      " KiB at the first report");
            }
        }
    }
    // Ends the runs still going before the counts are printed.
    contacts.Finish();

    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    violations.PrintCounts();
    std::printf("seed %u: done: %lld frames, %lld violations, %llu responses, resident %ld KiB at the start and %ld KiB "
                "at the end, largest |R^T R - I| %.3g, vertices at most %.3g of the radius beyond it, speeds in "
                "[%.7g, %.7g], angular speeds in [%.7g, %.7g]\n",
                seed, static_cast<long long>(options.frames), static_cast<long long>(violations.Total()),
                static_cast<unsigned long long>(TotalResponses(world)), startKiB, endKiB, largestRotationError,
                largestVertexExcess, static_cast<double>(slowest), static_cast<double>(fastest),
                static_cast<double>(slowestSpin), static_cast<double>(fastestSpin));
    // High 32 bits hold the smaller solid's index, low 32 the other's; with no contact at all,
    // Longest is 0 and the pair reads as solids 0 and 0.
    const std::uint64_t pair = contacts.LongestPair();
    std::printf("seed %u: %lld contact runs longer than 1 s; the longest %lld frames (%.3g s), solids %llu and %llu\n",
                seed, static_cast<long long>(contacts.LongerThanASecond()), static_cast<long long>(contacts.Longest()),
                static_cast<double>(contacts.Longest()) / FRAMES_PER_SECOND,
                static_cast<unsigned long long>(pair >> 32), static_cast<unsigned long long>(pair & 0xFFFFFFFFU));
    std::printf("seed %u: %.1f s of wall-clock time, %.1f us per frame\n", seed, wall.count(),
                1e6 * wall.count() / static_cast<double>(std::max<std::int64_t>(1, options.frames)));
    // Any counted violation, printed or not, makes the status 1.
    return violations.Total() == 0 ? 0 : 1;
}
