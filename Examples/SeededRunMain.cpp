// Runs the demo's world from a seed with a clock that advances only with the
// frames and prints the number of responses and the hash of the final state:
// the same two numbers wherever the program is built.
//   QuarnSeededRun [SEED [FRAMES]]   (defaults 20261216 and 3000)

#include "Examples/SeededRun.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

int main(const int argc, char** argv)
{
    try
    {
        const std::uint32_t seed = argc > 1 ? static_cast<std::uint32_t>(std::stoul(argv[1])) : 20261216U;
        const long frames = argc > 2 ? std::stol(argv[2]) : 3'000L;
        Quarn::Examples::SimulatedRun run(seed);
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
