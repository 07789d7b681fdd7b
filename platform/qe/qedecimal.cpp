// Exact decimal numbers inside the engine: the collation, the exact sum and
// average, and the rounding and checking of values for decimal columns.
// Layer: platform/qe; calls SQLite.
#include "platform/qe/qedecimal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sqlite3.h>
#include <vector>

#include "platform/qe/qeconvert.h"
#include "platform/qe/qevalue.h"

namespace qe {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as spans of its text: the significant integer digits and
// the fraction up to its last non-zero digit.
struct Span {
    bool negative = false;
    // whole and frac point into the scanned text and own nothing, so that text must stay alive and
    // unchanged while the span is in use.
    const char* whole = nullptr;
    size_t wholeLength = 0;
    const char* frac = nullptr;
    size_t fracLength = 0;
};

// Accepts a text only when all of it is one number, apart from blanks at both ends, and writes *s
// only on success. " +012.340 " gives whole "12" and frac "34".
bool ScanStrict(const char* t, size_t n, Span* s) {
    size_t i = 0, e = n;
    while (i < e && (t[i] == ' ' || t[i] == '\t')) ++i;
    while (e > i && (t[e - 1] == ' ' || t[e - 1] == '\t')) --e;
    bool negative = false;
    if (i < e && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    size_t w0 = i;
    while (i < e && IsDigit(t[i])) ++i;
    // Without a point the fraction stays an empty range here, so the trimming and the lengths
    // below need no special case.
    size_t w1 = i, f0 = i, f1 = i;
    if (i < e && t[i] == '.') {
        f0 = ++i;
        while (i < e && IsDigit(t[i])) ++i;
        f1 = i;
    }
    // Anything left over, such as the exponent in "1e5", fails, and so does a text without digits
    // ("", "-", "."). "5." and ".5" both pass.
    if (i != e || (w1 == w0 && f1 == f0)) return false;
    while (w0 < w1 && t[w0] == '0') ++w0;
    while (f1 > f0 && t[f1 - 1] == '0') --f1;
    s->whole = t + w0;
    s->wholeLength = w1 - w0;
    s->frac = t + f0;
    s->fracLength = f1 - f0;
    // A zero loses its minus, so "-0.00" and "0" give equal spans. CompareSpans relies on this
    // because it looks at the signs first.
    s->negative = negative && (s->wholeLength || s->fracLength);
    return true;
}

// Appends without clearing *out. A number without integer digits gets a "0", so ".5" becomes "0.5"
// and a zero becomes "0".
void AppendForm(const Span& s, std::string* out) {
    if (s.negative) *out += '-';
    if (s.wholeLength) out->append(s.whole, s.wholeLength);
    else *out += '0';
    if (s.fracLength) {
        *out += '.';
        out->append(s.frac, s.fracLength);
    }
}

int CompareSpans(const Span& a, const Span& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int sign = a.negative ? -1 : 1;
    // Leading zeros are already gone, so more integer digits mean a larger magnitude; sign turns
    // the answer round for negative numbers.
    if (a.wholeLength != b.wholeLength) return (a.wholeLength < b.wholeLength ? -1 : 1) * sign;
    int c = std::memcmp(a.whole, b.whole, a.wholeLength);
    if (c) return (c < 0 ? -1 : 1) * sign;
    c = std::memcmp(a.frac, b.frac, std::min(a.fracLength, b.fracLength));
    if (c) return (c < 0 ? -1 : 1) * sign;
    // The shorter fraction is a prefix of the longer one here. The longer one ends in a non-zero
    // digit and is therefore larger: .25 is below .251.
    if (a.fracLength != b.fracLength) return (a.fracLength < b.fracLength ? -1 : 1) * sign;
    return 0;
}

// The library's form from the normal form of ParseNumber (".5" to "0.5").
std::string FromNormal(const std::string& normal) {
    if (!normal.empty() && normal[0] == '.') return "0" + normal;
    if (normal.size() > 1 && normal[0] == '-' && normal[1] == '.') return "-0" + normal.substr(1);
    return normal;
}

// Counts from the first non-zero digit on, zeros at the end included: "-0.05" has 1 and "1200" has
// 4.
size_t SignificantDigits(const std::string& form) {
    size_t n = 0;
    bool leading = true;
    for (char c : form) {
        if (!IsDigit(c)) continue;
        if (leading && c == '0') continue;
        leading = false;
        ++n;
    }
    return n;
}

// ---------------------------------------------------------------- exact sums

// A signed decimal of any size: magnitude digits from the least significant
// one, the last `scale` of them (counting from the start) the fraction.
class BigDecimal {
public:
    // Brings both numbers to one scale, then adds or subtracts magnitudes according to the signs.
    // With 1.5 held as digits 5,1 at scale 1, adding 0.25 widens it to 0,5,1 at scale 2, sets
    // work_ to 5,2 and leaves 5,7,1, which is 1.75.
    void Add(const Span& s, bool subtract) {
        if (!s.wholeLength && !s.fracLength) return;
        if (s.fracLength > scale_) {
            // The least significant digit comes first, so multiplying by a power of ten means
            // inserting zeros at the front. The scale only grows; Text leaves out the zeros this
            // may cause at the end.
            digits_.insert(digits_.begin(), s.fracLength - scale_, 0);
            scale_ = s.fracLength;
        }
        // The value's digits at this scale, least significant first.
        work_.assign(scale_ - s.fracLength, 0);
        for (size_t i = s.fracLength; i > 0; --i) work_.push_back(static_cast<uint8_t>(s.frac[i - 1] - '0'));
        for (size_t i = s.wholeLength; i > 0; --i) work_.push_back(static_cast<uint8_t>(s.whole[i - 1] - '0'));
        // Subtracting a value is adding it with the opposite sign, so window inverses take the
        // same path as steps.
        bool negative = s.negative != subtract;
        if (negative == negative_ || IsZero()) {
            // A zero total has no sign of its own and takes that of the new value, which makes the
            // plain addition right for it.
            if (IsZero()) negative_ = negative;
            AddMagnitude();
        } else if (CompareMagnitude() >= 0) {
            SubtractMagnitude(false);
        } else {
            // The new value has the larger magnitude, so the operands change places and the total
            // takes its sign.
            SubtractMagnitude(true);
            negative_ = negative;
        }
        while (digits_.size() > scale_ && digits_.back() == 0) digits_.pop_back();
        if (IsZero()) negative_ = false;
    }

    // The library's form.
    std::string Text() const {
        std::string out;
        if (negative_ && !IsZero()) out += '-';
        if (digits_.size() <= scale_) out += '0';
        for (size_t i = digits_.size(); i > scale_; --i) out += static_cast<char>('0' + digits_[i - 1]);
        // Counts the zeros at the low end of the fraction, which are not shown; when they fill the
        // whole fraction the point goes too.
        size_t last = 0;
        while (last < scale_ && last < digits_.size() && digits_[last] == 0) ++last;
        if (last < scale_) {
            out += '.';
            for (size_t i = scale_; i > last; --i) out += static_cast<char>('0' + (i - 1 < digits_.size() ? digits_[i - 1] : 0));
        }
        return out;
    }

private:
    bool IsZero() const {
        for (uint8_t d : digits_)
            if (d) return false;
        return true;
    }
    // Compares digits_ with work_ from the highest place down, the shorter one read as if padded
    // with zeros. Both must already be at scale_.
    int CompareMagnitude() const {
        size_t n = std::max(digits_.size(), work_.size());
        for (size_t i = n; i > 0; --i) {
            uint8_t a = i - 1 < digits_.size() ? digits_[i - 1] : 0, b = i - 1 < work_.size() ? work_[i - 1] : 0;
            if (a != b) return a < b ? -1 : 1;
        }
        return 0;
    }
    void AddMagnitude() {
        if (digits_.size() < work_.size()) digits_.resize(work_.size(), 0);
        int carry = 0;
        for (size_t i = 0; i < digits_.size(); ++i) {
            int d = digits_[i] + (i < work_.size() ? work_[i] : 0) + carry;
            carry = d >= 10;
            digits_[i] = static_cast<uint8_t>(d - (carry ? 10 : 0));
            // Beyond the digits of work_ nothing can change once the carry is gone, so a small
            // value added to a long total stops early.
            if (!carry && i >= work_.size()) break;
        }
        // Two digits and a carry make at most 19, so the carry out of the top place is 1 at most.
        if (carry) digits_.push_back(1);
    }
    // digits = digits - work, or work - digits when reversed.
    void SubtractMagnitude(bool reversed) {
        size_t n = std::max(digits_.size(), work_.size());
        digits_.resize(n, 0);
        int borrow = 0;
        for (size_t i = 0; i < n; ++i) {
            int a = reversed ? (i < work_.size() ? work_[i] : 0) : digits_[i];
            int b = reversed ? digits_[i] : (i < work_.size() ? work_[i] : 0);
            int d = a - b - borrow;
            borrow = d < 0;
            digits_[i] = static_cast<uint8_t>(d + (borrow ? 10 : 0));
        }
    }

    // digits_ never holds fewer than scale_ digits: widening inserts as many zeros as the scale
    // grows, and Add trims high zeros only down to scale_. work_ is scratch space that means
    // something only during one Add.
    std::vector<uint8_t> digits_, work_;
    size_t scale_ = 0;
    bool negative_ = false;
};

// The state of one sum or average: exact over integers and decimal text,
// reals apart (added in at the end, as their 15-digit text).
struct SumState {
    // Owned by the state: made by StateOf on the first step and deleted by Release. The struct
    // lives in zeroed memory from SQLite and no constructor or destructor runs for it, so its
    // members must be plain and valid as all zeros.
    BigDecimal* exact;
    double reals;
    int64_t count;
    int64_t integer;      // integers added in 64 bits (what overflowed went to exact)
    // This flag and the two below are set by Step and never cleared, even when the row behind them
    // leaves a window, so they go on choosing the form of the result.
    bool integerOverflow; // some did
    bool anyText;
    bool anyReal;
};

SumState* StateOf(sqlite3_context* ctx, bool create) {
    // A size of 0 asks for an existing state without allocating, so the result functions get null
    // for a group in which no step made one.
    SumState* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, create ? sizeof(SumState) : 0));
    if (s && create && !s->exact) {
        s->exact = new (std::nothrow) BigDecimal();
        // The state is still returned, with exact null; Step and the result functions test for
        // that before they use it.
        if (!s->exact) sqlite3_result_error_nomem(ctx);
    }
    return s;
}

void AddInteger(BigDecimal* exact, int64_t x, bool subtract) {
    // Going through text also covers the lowest 64-bit integer, whose magnitude has no positive
    // int64_t.
    std::string text = std::to_string(x);
    Span span;
    ScanStrict(text.data(), text.size(), &span);
    exact->Add(span, subtract);
}

// Serves both directions: a row entering the group or window, and with inverse a row leaving it.
// NULL rows return before the count, so they weigh neither in the sum nor in the average.
void Step(sqlite3_context* ctx, sqlite3_value* v, bool inverse) {
    int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return;
    SumState* s = StateOf(ctx, true);
    if (!s || !s->exact) return;
    // Every non-NULL row counts, also a text without a number or a blob, which add nothing to the
    // sum but do enlarge the divisor of an average.
    s->count += inverse ? -1 : 1;
    switch (type) {
    case SQLITE_INTEGER: {
        // Integers add up in 64 bits; what would overflow goes to the exact sum.
        int64_t x = sqlite3_value_int64(v);
        int64_t sum;
        bool overflow = inverse ? __builtin_sub_overflow(s->integer, x, &sum) : __builtin_add_overflow(s->integer, x, &sum);
        if (!overflow) {
            s->integer = sum;
            break;
        }
        s->integerOverflow = true;
        // Both operands move to the exact sum and the 64-bit part restarts at 0. With
        // 9223372036854775807 held and 1 added, exact becomes 9223372036854775808. The total is
        // always exact plus integer, so neither may be read alone after this.
        AddInteger(s->exact, s->integer, false);
        AddInteger(s->exact, x, inverse);
        s->integer = 0;
        break;
    }
    case SQLITE_FLOAT:
        s->anyReal = true;
        s->reals += inverse ? -sqlite3_value_double(v) : sqlite3_value_double(v);
        break;
    case SQLITE_TEXT: {
        // The text has to be fetched before its byte count, since fetching may convert the value
        // and change its length.
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        size_t n = static_cast<size_t>(sqlite3_value_bytes(v));
        Span span;
        if (!ScanStrict(t, n, &span)) {
            // Not a decimal number: its leading number, as the engine reads it.
            NumberScan lead = ScanNumber(t);
            span.negative = lead.negative && (lead.intLength || lead.fracLength);
            // When nothing was found the lengths are 0, so Add returns without looking at the
            // pointers. "12 apples" adds 12.
            span.whole = lead.intDigits, span.wholeLength = lead.found ? lead.intLength : 0;
            span.frac = lead.fracDigits, span.fracLength = lead.found ? lead.fracLength : 0;
        }
        s->anyText = true;
        s->exact->Add(span, inverse);
        break;
    }
    default: break;
    }
}

// Frees only the BigDecimal; the memory of the state belongs to SQLite. Clearing the pointer makes
// a second call harmless.
void Release(SumState* s) {
    if (!s) return;
    delete s->exact;
    s->exact = nullptr;
}

// Hands out an exact decimal text: as an integer or a real when a double
// holds it exactly (so that it compares with numbers as before), else as the
// text.
void ResultDecimal(sqlite3_context* ctx, const std::string& text) {
    // Up to 15 significant digits survive the way through a double, and as an integer they are far
    // inside 64 bits, so strtoll cannot overflow. "12.5" becomes a real, while a 16-digit total
    // stays text.
    if (SignificantDigits(text) <= 15) {
        if (text.find('.') == std::string::npos) sqlite3_result_int64(ctx, std::strtoll(text.c_str(), nullptr, 10));
        else sqlite3_result_double(ctx, std::strtod(text.c_str(), nullptr));
        return;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the string dies
    // with the caller.
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The exact total of the state (reals joined in as their text).
std::string ExactTotal(const SumState* s) {
    // Works on a copy, because a window asks for its value between steps and the running state
    // must not take in the integer and real parts twice.
    BigDecimal total = *s->exact;
    AddInteger(&total, s->integer, false);
    if (!s->anyReal) return total.Text();
    std::string reals = RealToText(s->reals);
    Span span;
    if (ScanStrict(reals.data(), reals.size(), &span)) total.Add(span, false);
    return total.Text();
}

void SumResult(sqlite3_context* ctx, bool final) {
    SumState* s = StateOf(ctx, false);
    // Without a non-NULL row, or when the inverses have removed them all, the result is NULL and
    // not 0.
    if (!s || !s->exact || s->count <= 0) {
        sqlite3_result_null(ctx);
    } else if (!s->anyText && s->anyReal) {
        sqlite3_result_double(ctx, s->reals + std::strtod(ExactTotal(s).c_str(), nullptr));
    } else if (!s->anyText && !s->integerOverflow) {
        // Only integers came in and none overflowed, so the 64-bit part is the whole sum.
        sqlite3_result_int64(ctx, s->integer);
    } else {
        std::string total = ExactTotal(s);
        // Sums with decimal text turn back into numbers when short enough. Integer sums that
        // overflowed once come out as text whatever their length.
        if (s->anyText) ResultDecimal(ctx, total);
        else sqlite3_result_text(ctx, total.data(), static_cast<int>(total.size()), SQLITE_TRANSIENT);
    }
    // A window value leaves the state in place for the steps that follow; only the final call
    // frees it.
    if (final) Release(s);
}

// A decimal text divided by a count: 16 fraction digits (more when the
// dividend has more), rounded half away from zero on the next digit.
std::string DivideByCount(const std::string& dividend, int64_t count) {
    // Long division, one digit at a time; count must be above 0, which AvgResult checks. "100" by
    // 3 gives "033" and seventeen 3s; the last one is dropped, and "033.3333333333333333" is
    // cleaned to "33.3333333333333333".
    Span s;
    if (!ScanStrict(dividend.data(), dividend.size(), &s)) return dividend;
    size_t places = std::max<size_t>(16, s.fracLength);
    std::string digits(s.whole, s.wholeLength);
    digits.append(s.frac, s.fracLength);
    // One digit more than the result keeps is produced, only to decide the rounding.
    digits.append(places + 1 - s.fracLength, '0');
    std::string quotient;
    // The remainder stays below count, which may need 63 bits, so ten times it can exceed 64 bits.
    // For the same reason each quotient digit is 0 to 9.
    unsigned __int128 rest = 0;
    for (char c : digits) {
        rest = rest * 10 + static_cast<unsigned>(c - '0');
        quotient += static_cast<char>('0' + static_cast<int>(rest / static_cast<unsigned __int128>(count)));
        rest %= static_cast<unsigned __int128>(count);
    }
    bool up = quotient.back() >= '5';
    quotient.pop_back();
    if (up) {
        // Carries the rounding through nines: "1299" becomes "1300", and a quotient of nines alone
        // gets a new leading 1. The point is placed from the right afterwards, so the extra digit
        // does not shift it.
        size_t i = quotient.size();
        while (i > 0 && quotient[i - 1] == '9') quotient[--i] = '0';
        if (i == 0) quotient.insert(quotient.begin(), '1');
        else ++quotient[i - 1];
    }
    std::string text = (s.negative ? "-" : "") + quotient.substr(0, quotient.size() - places) + "." +
                       quotient.substr(quotient.size() - places);
    std::string out;
    // Removes the leading zeros of the quotient and the trailing ones of the fraction, and puts a
    // "0" before a bare point.
    DecimalText(text.data(), text.size(), &out);
    return out;
}

void AvgResult(sqlite3_context* ctx, bool final) {
    SumState* s = StateOf(ctx, false);
    if (!s || !s->exact || s->count <= 0) {
        sqlite3_result_null(ctx);
    } else if (!s->anyText) {
        double total = std::strtod(ExactTotal(s).c_str(), nullptr);
        sqlite3_result_double(ctx, total / static_cast<double>(s->count));
    } else {
        std::string total = ExactTotal(s);
        // A total of up to 15 digits is divided as doubles and gives a real. A longer one is
        // divided exactly, yet may still end as a number: 2000000000000000 over 4 is
        // 500000000000000, 15 digits, returned as an integer.
        if (SignificantDigits(total) <= 15)
            sqlite3_result_double(ctx, std::strtod(total.c_str(), nullptr) / static_cast<double>(s->count));
        else
            ResultDecimal(ctx, DivideByCount(total, s->count));
    }
    if (final) Release(s);
}

// sum and avg share this step and the inverse, and so the same SumState; they differ only in the
// functions that read it.
void SumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { Step(ctx, argv[0], false); }
void SumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { Step(ctx, argv[0], true); }
void SumFinal(sqlite3_context* ctx) { SumResult(ctx, true); }
void SumValue(sqlite3_context* ctx) { SumResult(ctx, false); }
void AvgFinal(sqlite3_context* ctx) { AvgResult(ctx, true); }
void AvgValue(sqlite3_context* ctx) { AvgResult(ctx, false); }

// ---------------------------------------------------------------- column values

// The argument as text for fitting: integers and reals in their decimal form.
bool ArgumentText(sqlite3_value* v, std::string* text) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: *text = std::to_string(sqlite3_value_int64(v)); return true;
    case SQLITE_FLOAT: *text = RealToText(sqlite3_value_double(v)); return !text->empty();
    case SQLITE_TEXT:
        text->assign(reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<size_t>(sqlite3_value_bytes(v)));
        return true;
    default: return false;
    }
}

// argv holds the value, the precision and the scale, in the order both SQL functions take them.
DecimalFit FitArgument(sqlite3_value** argv, std::string* out) {
    std::string text;
    if (!ArgumentText(argv[0], &text)) return DecimalFit::NotNumber;
    return FitDecimal(text.data(), text.size(), sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2]), out);
}

// Gives the value as the column would store it. NULL passes through as NULL, and a value that does
// not fit stops the statement with an error.
void DecimalFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string out;
    switch (FitArgument(argv, &out)) {
    case DecimalFit::Ok: sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT); break;
    case DecimalFit::NotNumber: sqlite3_result_error(ctx, "The value is not a number.", -1); break;
    case DecimalFit::TooWide: sqlite3_result_error(ctx, "The value does not fit the column.", -1); break;
    }
}

// The checking counterpart of DecimalFunction: it hands the DecimalFit value to SQL as an integer
// and raises no error, so renumbering that enum changes what queries see. NULL gives 0.
void DecimalFitFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_int(ctx, 0);
    std::string out;
    sqlite3_result_int(ctx, static_cast<int>(FitArgument(argv, &out)));
}

int Collate(void*, int na, const void* a, int nb, const void* b) {
    return CompareDecimalText(static_cast<const char*>(a), static_cast<size_t>(na), static_cast<const char*>(b),
                              static_cast<size_t>(nb));
}

} // namespace

// Leaves *out alone on failure. text must not point into *out, which is cleared while the span
// still refers to text.
bool DecimalText(const char* text, size_t length, std::string* out) {
    Span s;
    if (!text || !ScanStrict(text, length, &s)) return false;
    out->clear();
    AppendForm(s, out);
    return true;
}

// Orders numbers by value, then everything else by bytes: "2", "10", "abc". "1" and "1.0" compare
// equal, so a unique index or DISTINCT under this collation treats them as one. Indexes are stored
// in this order; after a change to it, existing ones must be rebuilt.
int CompareDecimalText(const char* a, size_t na, const char* b, size_t nb) {
    Span x, y;
    bool nx = ScanStrict(a, na, &x), ny = ScanStrict(b, nb, &y);
    if (nx && ny) return CompareSpans(x, y);
    if (nx != ny) return nx ? -1 : 1;
    int c = std::memcmp(a, b, std::min(na, nb));
    if (c) return c;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

DecimalFit FitDecimal(const char* text, size_t length, int precision, int scale, std::string* out) {
    Span s;
    if (!text || !ScanStrict(text, length, &s)) return DecimalFit::NotNumber;
    std::string plain;
    // The strict scan has already refused trailing characters, which ParseNumber would ignore as
    // it reads only the leading number. The copy also gives it the terminating zero that text may
    // lack. Since a number is certain here, a false can only mean too many integer digits.
    AppendForm(s, &plain);
    std::string normal;
    if (!ParseNumber(plain.c_str(), precision, scale, &normal)) return DecimalFit::TooWide;
    *out = FromNormal(normal);
    return DecimalFit::Ok;
}

// Tells whether an unsigned literal would lose digits as a number in the engine: a fraction with
// more than 15 significant digits, or an integer beyond 64 bits.
bool LiteralNeedsText(const char* literal, size_t length) {
    size_t digits = 0, zerosSince = 0;  // significant digits, and zeros among the last of them
    bool point = false, leading = true;
    for (size_t i = 0; i < length; ++i) {
        char c = literal[i];
        if (c == '.') {
            point = true;
            continue;
        }
        if (!IsDigit(c)) return false;  // exponent forms are doubles as written
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
        zerosSince = c == '0' ? zerosSince + 1 : 0;
    }
    if (point) {
        // Zeros at the end of a fraction are no digits of the value.
        size_t fracZeros = 0;
        for (size_t i = length; i > 0 && literal[i - 1] == '0'; --i) ++fracZeros;
        // The smaller count is taken because leading zeros were never counted as digits: "0.000"
        // ends in three zeros but has 0 digits, and subtracting 3 would wrap around. "100.00" has
        // 5 digits less 2, so 3.
        return digits - std::min(fracZeros, zerosSince) > 15;
    }
    if (digits != 19) return digits > 19;
    // Nineteen digits: beyond 9223372036854775807 the engine makes a double.
    std::string whole(literal, length);
    // With leading zeros gone both strings have 19 digits, so comparing them as text is comparing
    // them as numbers.
    whole.erase(0, whole.find_first_not_of('0'));
    return whole > "9223372036854775807";
}

// Replaces the built-in one-argument sum and avg for this connection only, so each connection
// needs the call before it runs statements using them or the collation. It stops at the first
// failure, and what was registered before that stays.
bool RegisterDecimalFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_collation(db, kDecimalCollation, SQLITE_UTF8, nullptr, Collate) == SQLITE_OK &&
           sqlite3_create_window_function(db, "sum", 1, flags, nullptr, SumStep, SumFinal, SumValue, SumInverse,
                                          nullptr) == SQLITE_OK &&
           sqlite3_create_window_function(db, "avg", 1, flags, nullptr, SumStep, AvgFinal, AvgValue, SumInverse,
                                          nullptr) == SQLITE_OK &&
           sqlite3_create_function(db, "qe_decimal", 3, flags, nullptr, DecimalFunction, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function(db, "qe_decimal_fit", 3, flags, nullptr, DecimalFitFunction, nullptr, nullptr) ==
               SQLITE_OK;
}

} // namespace qe
