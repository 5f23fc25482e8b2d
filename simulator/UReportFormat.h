// UReportFormat: the field formats of the simulation report and of the result tables.
#pragma once

#include <cstdint>
#include <string>

/// The text preceded by (width - length + 1) spaces when it has at most `width` characters;
/// a longer text unchanged.
std::string PadLeft(const std::string& text, int width);

/// A real with three decimals after the locale's decimal separator and no digit before it when
/// the integer part is 0: .500, 12.250, -.500.
std::string FormatF(double x);

/// A real rounded to `decimals` decimals and written in the shortest general form with up to 15
/// significant digits and no trailing zeros: 12, 0.75. Never "-0".
std::string FormatGridReal(double x, int decimals);

/// A whole number passed through PadLeft.
std::string Field(std::int64_t n, int width);
/// F(x) passed through PadLeft.
std::string FieldF(double x, int width);
