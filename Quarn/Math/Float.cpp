/*
 * Defines the tolerance and angle constants declared in the header. The conversion factors are
 * computed in double and then rounded once to float.
 */
#include "Quarn/Math/Float.h"

namespace Quarn
{
    const float FLOAT_BASE_TOLERANCE = 0.0001f;
    const double DOUBLE_BASE_TOLERANCE = 1e-7;
    const float DEFAULT_TOLERANCE = 1.0f;
    const float NO_TOLERANCE = 0.0f;

    const float PI = 3.14159265358979323846f;
    const float TO_DEGREES = static_cast<float>(180.0 / 3.14159265358979323846);
    const float TO_RADIANS = static_cast<float>(3.14159265358979323846 / 180.0);
}
