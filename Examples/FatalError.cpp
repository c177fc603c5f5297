#include "Examples/FatalError.h"

#include <iostream>

void ShowFatalError(const std::string& message)
{
    try
    {
        std::cout << "Fatal Error: " << message.c_str() << '\n' << std::flush;
    }
    catch (...)
    {
        // Reporting a failure must not raise another one.
    }
}
