// The number functions of the registry: Mod, Int, Pow and Round.  Layer:
// shell; calls foundation (the exact decimal arithmetic of KVNUMBER).
//
// Arguments are read as KVNUMBER reads text: the leading number, in normal
// form; a text without one is a null number and gives a null result.
#include <cmath>
#include <string>

#include "shell/function_work.h"

namespace {

bool IsNegative(const KVNUMBER& n) { return n.Str()[0] == '-'; }

// Cuts a normal-form number at its point (toward zero); a number between
// -1 and 1 becomes "0".
long Truncate(KVNUMBER& n) {
    std::string t = n.Str();
    size_t point = t.find('.');
    if (point == std::string::npos) return 0;
    t.resize(point);
    if (t.empty() || t == "-") t = "0";
    return n.KVSTRING::Str(t.c_str());
}

// x to the power n by repeated squaring: the same exact product as n - 1
// multiplications, in about log2(n) of them.
long RaiseExact(const KVNUMBER& x, unsigned long n, KVNUMBER& out) {
    KVNUMBER base(x.Str());
    long status = out.KVSTRING::Str("1");
    while (!status && n) {
        if (n & 1) status = out.Multiply(base, out);
        n >>= 1;
        if (!status && n) status = base.Multiply(base, base);
    }
    return status;
}

} // namespace

long BuiltinMod(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    KVNUMBER a(args[0]->Str()), b(args[1]->Str());
    if (a.IsNull() || b.IsNull()) return result.Str("");
    // r = a - trunc(a / b) * b.  The quotient is rounded at its last place,
    // which can carry it up to the next whole number when its fraction is
    // all nines; the remainder then has the wrong sign and is put right by
    // one more b.
    KVNUMBER q, product, r;
    long status = a.Divide(b, q);
    if (!status) status = Truncate(q);
    if (!status) status = q.Multiply(b, product);
    if (!status) status = a.Subtract(product, r);
    if (!status && r != "0" && IsNegative(r) != IsNegative(a))
        status = IsNegative(a) == IsNegative(b) ? r.Add(b, r) : r.Subtract(b, r);
    if (status) return status;
    return result.Str(r.Str());
}

long BuiltinInt(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    KVNUMBER n(args[0]->Str());
    if (n.IsNull()) return result.Str("");
    long status = Truncate(n);
    return status ? status : result.Str(n.Str());
}

long BuiltinPow(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    KVNUMBER x(args[0]->Str());
    long power = args[1]->Int();
    if (power == 0) return result.Str("1");
    if (x.IsNull()) return result.Str("");
    unsigned long n = power < 0 ? 0ul - static_cast<unsigned long>(power) : static_cast<unsigned long>(power);
    if (x == "0") return power > 0 ? result.Str("0") : SetErrorText("Divide by zero.");

    // The exact power has about n * log10|x| integer digits and n times the
    // fraction digits of x; refuse it before building it when that is more
    // than a text may hold.
    long precision = 0, scale = 0;
    x.PrecisionScale(precision, scale);
    long integerDigits = precision - scale;
    // log10|x| from the double while it holds the number, else its bound.
    double log10x = integerDigits > 15 ? static_cast<double>(integerDigits) : std::log10(std::fabs(x.Float()));
    double digits = static_cast<double>(n) * ((log10x > 0.0 ? log10x : 0.0) + static_cast<double>(scale));
    if (!(digits <= static_cast<double>(FUNCTION_TEXT_MAX)))
        return SetErrorText("Pow(%s, %ld) would have more than %ld digits.", x.Str(), power, FUNCTION_TEXT_MAX);

    KVNUMBER raised;
    long status = RaiseExact(x, n, raised);
    // A negative power divides once, so that the result is rounded once.
    if (!status && power < 0) status = KVNUMBER("1").Divide(raised, raised);
    if (status) return status;
    return result.Str(raised.Str());
}

long BuiltinRound(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    KVNUMBER x(args[0]->Str());
    if (x.IsNull()) return result.Str("");
    std::string t = x.Str();
    const long length = static_cast<long>(t.size());
    const long sign = t[0] == '-' ? 1 : 0;
    size_t pointAt = t.find('.');
    long p = pointAt == std::string::npos ? length : static_cast<long>(pointAt);
    const long integerDigits = p - sign;
    // Digits beyond the text's own length change nothing, so the count is
    // held within it.
    long d = args[1]->Int();
    if (d > length) d = length;
    if (d < -(length + 1)) d = -(length + 1);

    if (d < 0 && integerDigits <= -d) {
        // No digit is kept: the number rounds to 10^-d or to 0.
        if (integerDigits == -d && t[sign] >= '5')
            return result.Str(((sign ? "-1" : "1") + std::string(static_cast<size_t>(-d), '0')).c_str());
        return result.Str("0");
    }

    long k = d >= 0 ? p + d : p + d - 1;   // last position kept
    if (length - 1 <= k) return result.Str(t.c_str());
    if (t[k + 1] >= '5') {
        long i = k;
        bool carry = true;
        for (; carry && i >= sign; --i) {
            if (t[i] == '.') continue;
            if (t[i] == '9') {
                t[i] = '0';
            } else {
                ++t[i];
                carry = false;
            }
        }
        if (carry) {
            t.insert(static_cast<size_t>(sign), "1");
            ++k;
            ++p;
        }
    }
    if (d > 0) {
        t.resize(static_cast<size_t>(k + 1));
    } else if (d == 0) {
        for (long i = p + 1; i < static_cast<long>(t.size()); ++i) t[i] = '0';
    } else {
        for (long i = k + 1; i < p; ++i) t[i] = '0';
        t.resize(static_cast<size_t>(p));
    }
    // A result of no value but zero carries no sign (-0.4 gives .0).
    if (sign && t.find_first_not_of("-.0") == std::string::npos) t.erase(0, 1);
    return result.Str(t.c_str());
}
