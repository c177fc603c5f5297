// Runs the demo's world from a seed with a clock that advances only with the
// frames and prints the number of responses and the hash of the final state:
// the same two numbers wherever the program is built, on any number of
// threads.
//   QuarnSeededRun [--threads N] [SEED [FRAMES]]
//   (defaults: the hardware's threads, 20261216 and 3000)

#include "Examples/SeededRun.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(const int argc, char** argv)
{
    try
    {
        std::size_t threads = Quarn::Examples::CollisionWorld::DefaultThreadCount();
        std::vector<std::string> positional;
        for (int index = 1; index < argc; ++index)
        {
            const std::string argument = argv[index];
            if (argument == "--threads" && index + 1 < argc)
            {
                threads = std::stoul(argv[++index]);
            }
            else
            {
                positional.push_back(argument);
            }
        }
        const std::uint32_t seed =
            positional.size() > 0 ? static_cast<std::uint32_t>(std::stoul(positional[0])) : 20261216U;
        const long frames = positional.size() > 1 ? std::stol(positional[1]) : 3'000L;
        Quarn::Examples::SimulatedRun run(seed);
        run.world.SetThreadCount(threads);
        for (long frame = 0; frame < frames; ++frame)
        {
            run.Step();
        }
        std::cout << Quarn::Examples::TotalResponses(run.world) << ' ' << Quarn::Examples::HashOf(run.world) << '\n';
        return EXIT_SUCCESS;
    }
    catch (const std::exception& error)
    {
        std::cerr << "QuarnSeededRun: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
