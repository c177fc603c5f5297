#pragma once

namespace Quarn
{
    /// An RGBA colour of four packed bytes (an array of Color is a byte
    /// array, 4 bytes a colour); 255 is full intensity and full opacity.
    class Color
    {
    public:
        /// @name Channels
        ///@{

        /// Red, green, blue and alpha, 0 to 255, in this order in memory.
        unsigned char r = 0;
        unsigned char g = 0;
        unsigned char b = 0;
        unsigned char a = 255;
        ///@}

        /// Opaque black.
        Color() = default;
        /// Alpha a: 0 is fully transparent.
        Color(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
        /// Opaque: alpha 255.
        Color(unsigned char r, unsigned char g, unsigned char b);

        /// @name Named colours
        ///@{

        /// Opaque, each channel 0 or 255. Each is one object made on first use
        /// that lives to the end of the program, so a reference may be kept.
        [[nodiscard]] static const Color& Black();
        [[nodiscard]] static const Color& White();
        [[nodiscard]] static const Color& Red();
        [[nodiscard]] static const Color& Green();
        [[nodiscard]] static const Color& Blue();
        [[nodiscard]] static const Color& Yellow();
        ///@}
    };

    inline Color::Color(const unsigned char r, const unsigned char g, const unsigned char b, const unsigned char a)
        : r(r), g(g), b(b), a(a)
    {
    }

    inline Color::Color(const unsigned char r, const unsigned char g, const unsigned char b)
        : Color(r, g, b, 255)
    {
    }
}
