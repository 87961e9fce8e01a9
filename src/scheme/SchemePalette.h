#pragma once

#include <QRgb>

// The scheme's colours. Button face comes from the application palette.
namespace SchemePalette {
inline constexpr QRgb DarkBlue = qRgb(0, 0, 148);
inline constexpr QRgb FrameFill = qRgb(192, 192, 209);
inline constexpr QRgb Pink = qRgb(244, 192, 192);
inline constexpr QRgb Teal = qRgb(0, 164, 164);
inline constexpr QRgb LitGreen = qRgb(0, 255, 148);
inline constexpr QRgb DimGreen = qRgb(0, 150, 48);
inline constexpr QRgb Red = qRgb(255, 0, 0);
inline constexpr QRgb Black = qRgb(0, 0, 0);
} // namespace SchemePalette
