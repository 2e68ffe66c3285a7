#include "common/framework/Numeric.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace klv {

int32_t RoundToInt(double x) {
    const double r = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
    if (std::isnan(r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

bool ParseDouble(const char16_t* text, double& value) {
    // A number is ASCII; the first other character ends the conversion just
    // as it would end a wide-character one.
    std::string narrow;
    for (const char16_t* p = text; *p != u'\0' && *p < 0x80; ++p) narrow += static_cast<char>(*p);
    errno = 0;
    value = std::strtod(narrow.c_str(), nullptr);
    return errno != ERANGE;
}

double Interpolate(double x, double x0, double x1, double y0, double y1) {
    if (x0 == x1) return y0;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

}  // namespace klv
