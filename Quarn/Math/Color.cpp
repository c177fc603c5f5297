/*
 * Each named colour is a function-local static built on its first call and returned by reference,
 * so all callers share one object per colour. Every one passes alpha 255 explicitly, which makes
 * it opaque.
 */
#include "Quarn/Math/Color.h"

namespace Quarn
{
    const Color& Color::Black()
    {
        static const Color black(0, 0, 0, 255);
        return black;
    }

    const Color& Color::White()
    {
        static const Color white(255, 255, 255, 255);
        return white;
    }

    const Color& Color::Red()
    {
        static const Color red(255, 0, 0, 255);
        return red;
    }

    const Color& Color::Green()
    {
        static const Color green(0, 255, 0, 255);
        return green;
    }

    const Color& Color::Blue()
    {
        static const Color blue(0, 0, 255, 255);
        return blue;
    }

    const Color& Color::Yellow()
    {
        static const Color yellow(255, 255, 0, 255);
        return yellow;
    }
}
