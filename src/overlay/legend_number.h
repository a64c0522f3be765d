// Legend numbers: the short text a legend shows for a value of a data
// column, so that a range such as a population (60,011 to 1,318,683,096)
// reads "60k" to "1.32B" rather than in exponent form.
#pragma once

#include <string>

// Up to four significant digits below 10,000 ("-5", "31.62", "1000"); from
// 10,000 on, three significant digits and a suffix: k (thousand), M
// (million), B (billion), T (trillion) ("60k", "8.9M", "1.32B"). Magnitudes
// of 1,000 trillion and more, or below 0.001 (but not 0), keep an exponent
// with three significant digits ("2.5e15", "1.2e-5"). Not a number reads
// "nan", infinities "inf" and "-inf".
std::string npLegendNumber(double value);
