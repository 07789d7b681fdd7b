// Temporary stand-in for the date conversions of qeconvert.h.  Layer: platform/qe.
#include "platform/qe/qedateshim.h"

#include <cstdio>
#include <cstring>

namespace qe {

namespace {
// Years are counted from March, which puts a leap day at the end of its year; January and February
// become months 10 and 11 of the year before. 1 March 2000 gives 730485 + 0 + 0 + 1 + 1721119 =
// 2451605.
long Julian(long y, long m, long d) {
    if (m > 2) m -= 3;
    else m += 9, --y;
    long c = y / 100, ya = y % 100;
    return (146097 * c) / 4 + (1461 * ya) / 4 + (153 * m + 2) / 5 + d + 1721119;
}
void FromJulian(long j, long* y, long* m, long* d) {
    j -= 1721119;
    long c = (4 * j - 1) / 146097;
    long dd = ((4 * j - 1) - 146097 * c) / 4;
    long yy = (4 * dd + 3) / 1461;
    dd = ((4 * dd + 3) - 1461 * yy + 4) / 4;
    long mm = (5 * dd - 3) / 153;
    dd = ((5 * dd - 3) - 153 * mm + 5) / 5;
    *y = 100 * c + yy;
    // mm counts from March as 0, so 0 to 9 are March to December, while 10 and 11 are January and
    // February of the next calendar year.
    if (mm < 10) *m = mm + 3;
    else *m = mm - 9, ++*y;
    *d = dd;
}
} // namespace

bool ParseDate(const char* text, const char* picture, DateValue* out) {
    long p[7] = {};
    int n = 0;
    for (const char* s = text; *s && n < 7;) {
        if (*s < '0' || *s > '9') {
            ++s;
            continue;
        }
        long v = 0;
        while (*s >= '0' && *s <= '9') v = v * 10 + (*s++ - '0');
        p[n++] = v;
    }
    if (n < 3) return false;
    // Only the first letter of the picture decides the order: "y" means year, month, day; anything
    // else, null included, means month, day, year.
    bool yearFirst = picture && picture[0] == 'y';
    long y = yearFirst ? p[0] : p[2], m = yearFirst ? p[1] : p[0], d = yearFirst ? p[2] : p[1];
    out->julianDay = Julian(y, m, d);
    out->hundredths = ((p[3] * 60 + p[4]) * 60 + p[5]) * 100 + p[6];
    return true;
}

std::string FormatDate(const DateValue& value, const char* picture) {
    long y, m, d;
    FromJulian(value.julianDay, &y, &m, &d);
    // 366105 shows as 1:1:1.05, since 360000 hundredths make an hour and 6000 a minute.
    long t = value.hundredths;
    char buf[64];
    if (picture && std::strcmp(picture, "yyyy-m-d h:i:s.ss") == 0)
        std::snprintf(buf, sizeof buf, "%04ld-%ld-%ld %ld:%ld:%ld.%02ld", y, m, d, t / 360000, t / 6000 % 60,
                      t / 100 % 60, t % 100);
    else
        std::snprintf(buf, sizeof buf, "%ld/%ld/%04ld %ld:%ld:%ld.%02ld", m, d, y, t / 360000, t / 6000 % 60,
                      t / 100 % 60, t % 100);
    return buf;
}

} // namespace qe
