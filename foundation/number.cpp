// KVNUMBER: exact decimal arithmetic on number text.  Layer: foundation;
// calls platform/qe (the number scanner and the pictures).
//
// An operand is read through the library's number scanner into an unsigned
// integer magnitude in base 10^9 limbs and a scale (its count of fraction
// digits); sums, differences and products are computed exactly on the
// magnitudes, quotients by long division to the scale of the result, rounded
// half to even on the remainder, and the result is written back in normal
// form.  Nothing of binary floating point takes part.
#include "foundation/datatype.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/errors.h"
#include "platform/qe/qeconvert.h"

namespace {

constexpr uint32_t kBase = 1000000000;
constexpr size_t kLimbDigits = 9;

// Fraction digits of every quotient beyond those the dividend brings.
constexpr size_t kQuotientPlaces = 16;

// An unsigned integer, least significant limb first, without zero limbs on
// top (zero has none).  Small numbers live inline; a number of more than
// about a hundred digits moves to the heap.
class Limbs {
public:
    Limbs() = default;
    Limbs(const Limbs&) = delete;
    Limbs& operator=(const Limbs&) = delete;

    size_t size() const { return n_; }
    bool zero() const { return n_ == 0; }
    uint32_t& operator[](size_t i) { return p_[i]; }
    uint32_t operator[](size_t i) const { return p_[i]; }
    uint32_t* data() { return p_; }

    // n limbs, all 0 (throws std::bad_alloc).
    void Zeros(size_t n) {
        if (n > cap_) {
            std::unique_ptr<uint32_t[]> grown(new uint32_t[n]);
            heap_ = std::move(grown);
            p_ = heap_.get();
            cap_ = n;
        }
        std::memset(p_, 0, n * sizeof(uint32_t));
        n_ = n;
    }
    void Trim() {
        while (n_ > 0 && p_[n_ - 1] == 0) --n_;
    }

private:
    static constexpr size_t kInline = 12;
    uint32_t inline_[kInline];
    std::unique_ptr<uint32_t[]> heap_;
    uint32_t* p_ = inline_;
    size_t n_ = 0;
    size_t cap_ = kInline;
};

// A number read for computing.
struct Operand {
    bool negative;
    size_t scale;
    qe::NumberScan scan;
};

bool Read(const KVSTRING& v, Operand* out) {
    out->scan = qe::ScanNumber(v.Str());
    if (!out->scan.found) return false;
    out->scale = out->scan.fracLength;
    out->negative = out->scan.negative && (out->scan.intLength + out->scan.fracLength) > 0;
    return true;
}

bool IsZero(const Operand& a) { return a.scan.intLength + a.scan.fracLength == 0; }

// The magnitude of the operand's digits followed by zeros "0" digits, that
// is the operand times 10^(scale + zeros).
void ToLimbs(const Operand& a, size_t zeros, Limbs& out) {
    const qe::NumberScan& s = a.scan;
    size_t total = s.intLength + s.fracLength + zeros;
    out.Zeros((total + kLimbDigits - 1) / kLimbDigits);
    auto digit = [&](size_t i) -> uint32_t {
        if (i < s.intLength) return static_cast<uint32_t>(s.intDigits[i] - '0');
        i -= s.intLength;
        if (i < s.fracLength) return static_cast<uint32_t>(s.fracDigits[i] - '0');
        return 0;
    };
    // Limb k holds the digits total-9(k+1) .. total-9k-1.
    for (size_t k = 0; k < out.size(); ++k) {
        size_t end = total - k * kLimbDigits;
        size_t begin = end > kLimbDigits ? end - kLimbDigits : 0;
        uint32_t v = 0;
        for (size_t i = begin; i < end; ++i) v = v * 10 + digit(i);
        out[k] = v;
    }
    out.Trim();
}

int CompareLimbs(const Limbs& a, const Limbs& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

void AddLimbs(const Limbs& a, const Limbs& b, Limbs& out) {
    const Limbs& big = a.size() >= b.size() ? a : b;
    const Limbs& small = a.size() >= b.size() ? b : a;
    out.Zeros(big.size() + 1);
    uint32_t carry = 0;
    for (size_t i = 0; i < big.size(); ++i) {
        uint32_t s = big[i] + (i < small.size() ? small[i] : 0) + carry;
        carry = s >= kBase;
        out[i] = carry ? s - kBase : s;
    }
    out[big.size()] = carry;
    out.Trim();
}

// out = a - b with a >= b.
void SubtractLimbs(const Limbs& a, const Limbs& b, Limbs& out) {
    out.Zeros(a.size());
    int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int64_t d = static_cast<int64_t>(a[i]) - (i < b.size() ? b[i] : 0) - borrow;
        borrow = d < 0;
        out[i] = static_cast<uint32_t>(borrow ? d + kBase : d);
    }
    out.Trim();
}

void MultiplyLimbs(const Limbs& a, const Limbs& b, Limbs& out) {
    if (a.zero() || b.zero()) {
        out.Zeros(0);
        return;
    }
    out.Zeros(a.size() + b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < b.size(); ++j) {
            uint64_t t = out[i + j] + static_cast<uint64_t>(a[i]) * b[j] + carry;
            out[i + j] = static_cast<uint32_t>(t % kBase);
            carry = t / kBase;
        }
        out[i + b.size()] = static_cast<uint32_t>(carry);
    }
    out.Trim();
}

// out = a * m for a small m (below kBase).
void MultiplySmall(const Limbs& a, uint32_t m, Limbs& out, size_t limbs) {
    out.Zeros(limbs);
    uint64_t carry = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        uint64_t t = static_cast<uint64_t>(a[i]) * m + carry;
        out[i] = static_cast<uint32_t>(t % kBase);
        carry = t / kBase;
    }
    if (a.size() < limbs) out[a.size()] = static_cast<uint32_t>(carry);
}

// q = u / v, and how the remainder r compares with half of v: the sign of
// 2r - v.  v is not zero.
int DivideLimbs(const Limbs& u, const Limbs& v, Limbs& q) {
    if (CompareLimbs(u, v) < 0) {
        q.Zeros(0);
        Limbs twice;
        AddLimbs(u, u, twice);
        return CompareLimbs(twice, v);
    }
    size_t n = v.size();
    if (n == 1) {
        q.Zeros(u.size());
        uint64_t r = 0;
        for (size_t i = u.size(); i-- > 0;) {
            uint64_t cur = r * kBase + u[i];
            q[i] = static_cast<uint32_t>(cur / v[0]);
            r = cur % v[0];
        }
        q.Trim();
        uint64_t twice = 2 * r;
        return twice < v[0] ? -1 : (twice > v[0] ? 1 : 0);
    }
    // Long division on limbs (Knuth's algorithm D): scale both so that the
    // divisor's top limb is at least half the base, then estimate each
    // quotient limb from the top two limbs and correct it.
    size_t m = u.size() - n;
    uint32_t d = static_cast<uint32_t>(kBase / (static_cast<uint64_t>(v[n - 1]) + 1));
    Limbs un, vn;
    MultiplySmall(u, d, un, u.size() + 1);
    MultiplySmall(v, d, vn, n);
    q.Zeros(m + 1);
    const uint64_t top = vn[n - 1], next = vn[n - 2];
    for (size_t j = m + 1; j-- > 0;) {
        uint64_t num = static_cast<uint64_t>(un[j + n]) * kBase + un[j + n - 1];
        uint64_t qhat = num / top;
        uint64_t rhat = num % top;
        while (qhat >= kBase || qhat * next > rhat * kBase + un[j + n - 2]) {
            --qhat;
            rhat += top;
            if (rhat >= kBase) break;
        }
        int64_t borrow = 0;
        uint64_t carry = 0;
        for (size_t i = 0; i < n; ++i) {
            uint64_t p = qhat * vn[i] + carry;
            carry = p / kBase;
            int64_t t = static_cast<int64_t>(un[i + j]) - static_cast<int64_t>(p % kBase) - borrow;
            borrow = t < 0;
            un[i + j] = static_cast<uint32_t>(borrow ? t + kBase : t);
        }
        int64_t t = static_cast<int64_t>(un[j + n]) - static_cast<int64_t>(carry) - borrow;
        borrow = t < 0;
        un[j + n] = static_cast<uint32_t>(borrow ? t + kBase : t);
        if (borrow) {
            // The estimate was one too large: add the divisor back.
            --qhat;
            uint32_t c = 0;
            for (size_t i = 0; i < n; ++i) {
                uint32_t s = un[i + j] + vn[i] + c;
                c = s >= kBase;
                un[i + j] = c ? s - kBase : s;
            }
            un[j + n] = (un[j + n] + c) % kBase;
        }
        q[j] = static_cast<uint32_t>(qhat);
    }
    q.Trim();
    // The remainder, scaled by d, stands in the low n limbs of un; compare
    // twice it with the scaled divisor.
    Limbs rem;
    rem.Zeros(n);
    std::memcpy(rem.data(), un.data(), n * sizeof(uint32_t));
    rem.Trim();
    vn.Trim();
    Limbs twice;
    AddLimbs(rem, rem, twice);
    return CompareLimbs(twice, vn);
}

// Writes sign, magnitude and scale in normal form, through the base setter
// (the text needs no second reading).
long Store(bool negative, const Limbs& mag, size_t scale, KVNUMBER& result) {
    if (mag.zero()) return result.KVSTRING::Str("0");
    // Digits right-aligned in the buffer, with room for a "0" pad up to the
    // scale, the point and the sign in front.
    size_t digits = mag.size() * kLimbDigits;
    size_t room = (digits > scale ? digits : scale) + 4;
    char small[160];
    std::unique_ptr<char[]> large;
    char* buf = small;
    if (room > sizeof small) {
        large.reset(new char[room]);
        buf = large.get();
    }
    char* end = buf + room - 1;
    char* p = end;
    for (size_t i = 0; i < mag.size(); ++i) {
        uint32_t v = mag[i];
        for (size_t k = 0; k < kLimbDigits; ++k, v /= 10) *--p = static_cast<char>('0' + v % 10);
    }
    while (p < end && *p == '0') ++p;  // the top limb's leading zeros
    while (static_cast<size_t>(end - p) < scale) *--p = '0';
    // p .. end holds the integer digits, then `scale` fraction digits; the
    // integer digits move one place left to make room for the point.
    char* point = end - scale;
    char* last = end;
    while (last > point && last[-1] == '0') --last;
    if (last > point) {
        std::memmove(p - 1, p, static_cast<size_t>(point - p));
        --p;
        point[-1] = '.';
    }
    *last = '\0';
    if (negative) *--p = '-';
    return result.KVSTRING::Str(p);
}

enum class Op { Add, Subtract, Multiply, Divide };

long Compute(const KVNUMBER& self, const KVNUMBER& op, KVNUMBER& result, Op kind) {
    Operand a, b;
    if (!Read(self, &a) || !Read(op, &b)) {
        result.SetNull();
        return 0;
    }
    try {
        Limbs x, y, r;
        bool negative = false;
        size_t scale = 0;
        switch (kind) {
        case Op::Add:
        case Op::Subtract: {
            scale = a.scale > b.scale ? a.scale : b.scale;
            ToLimbs(a, scale - a.scale, x);
            ToLimbs(b, scale - b.scale, y);
            bool bNegative = kind == Op::Subtract ? !b.negative : b.negative;
            if (a.negative == bNegative) {
                AddLimbs(x, y, r);
                negative = a.negative;
            } else if (CompareLimbs(x, y) >= 0) {
                SubtractLimbs(x, y, r);
                negative = a.negative;
            } else {
                SubtractLimbs(y, x, r);
                negative = bNegative;
            }
            break;
        }
        case Op::Multiply:
            ToLimbs(a, 0, x);
            ToLimbs(b, 0, y);
            MultiplyLimbs(x, y, r);
            negative = a.negative != b.negative;
            scale = a.scale + b.scale;
            break;
        case Op::Divide: {
            if (IsZero(a)) return result.Str("0");
            if (IsZero(b)) {
                result.SetNull();
                return SetErrorText("Divide by zero.");
            }
            // a / b to `scale` places is (A * 10^shift) / B, with A and B the
            // digit strings of a and b.
            scale = kQuotientPlaces + (a.scale > b.scale ? a.scale - b.scale : 0);
            size_t shift = scale + b.scale - a.scale;
            ToLimbs(a, shift, x);
            ToLimbs(b, 0, y);
            int half = DivideLimbs(x, y, r);
            if (half > 0 || (half == 0 && !r.zero() && (r[0] & 1))) {
                Limbs one, rounded;
                one.Zeros(1);
                one[0] = 1;
                AddLimbs(r, one, rounded);
                r.Zeros(rounded.size());
                std::memcpy(r.data(), rounded.data(), rounded.size() * sizeof(uint32_t));
            }
            negative = a.negative != b.negative;
            break;
        }
        }
        return Store(negative && !r.zero(), r, scale, result);
    } catch (const std::bad_alloc&) {
        return KV_SETERROR(ERR_NO_MEMORY);
    }
}

} // namespace

namespace {

// Whether a text is in the normal form already ("0", "12", "-12.25", ".5"):
// then it is kept as it stands, as most numbers read from a data source are.
bool IsNormalNumber(const char* text) {
    if (!text) return false;
    const char* p = text;
    if (p[0] == '0') return p[1] == '\0';
    if (*p == '-') ++p;
    bool digits = false;
    if (*p >= '1' && *p <= '9')
        for (digits = true; *p >= '0' && *p <= '9';) ++p;
    if (*p == '.') {
        const char* fraction = ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (p == fraction || p[-1] == '0') return false;
        digits = true;
    }
    return digits && *p == '\0';
}

} // namespace

long KVNUMBER::Str(const char* text) {
    if (IsNormalNumber(text)) return SetText(text);
    std::string normal;
    qe::ParseNumber(text, 0, 0, &normal);
    return SetText(normal.c_str());
}

long KVNUMBER::Float(double value) {
    if (!std::isfinite(value)) return SetErrorText("Invalid number.");
    // printf writes the exact decimal value of the double, correctly rounded
    // to the digits asked for: d.ddddddddddddddddddde+XX.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.19e", value);
    const char* p = buf;
    bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    long point = value == 0.0 ? 0 : std::strtol(p + 1, nullptr, 10) + 1;
    std::string text;
    if (negative && value != 0.0) text += '-';
    if (point < 0) {
        text += '.';
        text.append(static_cast<size_t>(-point), '0');
        text += digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        text += digits;
        text.append(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        text.append(digits, 0, static_cast<size_t>(point));
        text += '.';
        text.append(digits, static_cast<size_t>(point), std::string::npos);
    }
    return SetText(text.c_str());
}

long KVNUMBER::TrimZeros() {
    if (IsNull()) return 0;
    return Str(std::string(Str()).c_str());
}

long KVNUMBER::PrecisionScale(long& precision, long& scale) const {
    qe::NumberScan s = qe::ScanNumber(Str());
    precision = static_cast<long>(s.intLength + s.fracLength);
    scale = static_cast<long>(s.fracLength);
    return 0;
}

long KVNUMBER::ToEditString(KVSTRING& out, const char* picture) const {
    long precision = 0, scale = 0;
    PrecisionScale(precision, scale);
    std::string value;
    if (IsNull() || !qe::ParseNumber(Str(), static_cast<int>(precision), static_cast<int>(scale), &value) ||
        value.empty())
        return out.Str(nullptr);
    std::string text = qe::FormatNumber(value.c_str(), static_cast<int>(precision), static_cast<int>(scale),
                                        picture && *picture ? picture : "GN");
    return out.Str(text.c_str());
}

long KVNUMBER::Add(const KVNUMBER& op, KVNUMBER& result) const { return Compute(*this, op, result, Op::Add); }

long KVNUMBER::Subtract(const KVNUMBER& op, KVNUMBER& result) const {
    return Compute(*this, op, result, Op::Subtract);
}

long KVNUMBER::Multiply(const KVNUMBER& op, KVNUMBER& result) const {
    return Compute(*this, op, result, Op::Multiply);
}

long KVNUMBER::Divide(const KVNUMBER& op, KVNUMBER& result) const {
    return Compute(*this, op, result, Op::Divide);
}

int KVNUMBER::Compare(const KVNUMBER& op) const {
    Operand a, b;
    bool haveA = Read(*this, &a), haveB = Read(op, &b);
    if (!haveA || !haveB) return haveA == haveB ? 0 : (haveA ? 1 : -1);
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int sign = a.negative ? -1 : 1;
    const qe::NumberScan &x = a.scan, &y = b.scan;
    if (x.intLength != y.intLength) return x.intLength < y.intLength ? -sign : sign;
    int c = std::memcmp(x.intDigits, y.intDigits, x.intLength);
    if (c != 0) return c < 0 ? -sign : sign;
    // Fractions without trailing zeros: the first difference decides, else
    // the longer one is greater.
    size_t common = x.fracLength < y.fracLength ? x.fracLength : y.fracLength;
    c = std::memcmp(x.fracDigits, y.fracDigits, common);
    if (c != 0) return c < 0 ? -sign : sign;
    if (x.fracLength == y.fracLength) return 0;
    return x.fracLength < y.fracLength ? -sign : sign;
}
