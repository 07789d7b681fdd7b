// Decimal arithmetic: KVNUMBER's add, multiply and divide on 20-digit
// operands beside two references doing the same work in the same run:
// Boost.Multiprecision's cpp_dec_float_50 and GMP integers scaled by a power
// of ten (the practical limit).  Prints KVNUMBER's time over each
// reference's as a ratio at the end.
//
// KVNUMBER keeps its numbers as text, so its figures include reading both
// operands and writing the result; the references work on values they have
// already parsed.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <boost/multiprecision/cpp_dec_float.hpp>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/datatype.h"

namespace {

// Operand pairs of 20 significant digits, 14 integer and 6 fraction digits.
const char* const kPairs[][2] = {
    {"12345678901234.567890", "98765432109876.543210"},
    {"31415926535897.932384", "27182818284590.452353"},
    {"-55555555555555.555555", "77777777777777.777777"},
    {"99999999999999.999999", "10000000000000.000001"},
    {"86400000000000.123457", "-36000000000000.654321"},
    {"42424242424242.424242", "13131313131313.131313"},
    {"70710678118654.752440", "17320508075688.772935"},
    {"-64000000000000.000064", "-23456789012345.678901"},
};
constexpr size_t kCount = sizeof kPairs / sizeof kPairs[0];
constexpr int kScale = 6;
// Quotients to 16 places, as KVNUMBER gives them.
constexpr int kPlaces = 16;

enum class Op { Add, Multiply, Divide };

void KvNumber(benchmark::State& state, Op op) {
    std::vector<KVNUMBER> a(kCount), b(kCount);
    for (size_t i = 0; i < kCount; ++i) {
        a[i].Str(kPairs[i][0]);
        b[i].Str(kPairs[i][1]);
    }
    KVNUMBER r;
    size_t i = 0;
    for (auto _ : state) {
        switch (op) {
        case Op::Add: a[i].Add(b[i], r); break;
        case Op::Multiply: a[i].Multiply(b[i], r); break;
        case Op::Divide: a[i].Divide(b[i], r); break;
        }
        benchmark::DoNotOptimize(r.Buffer());
        i = (i + 1) % kCount;
    }
}

using Dec50 = boost::multiprecision::cpp_dec_float_50;

void BoostDec(benchmark::State& state, Op op) {
    std::vector<Dec50> a, b;
    for (size_t i = 0; i < kCount; ++i) {
        a.emplace_back(kPairs[i][0]);
        b.emplace_back(kPairs[i][1]);
    }
    Dec50 r;
    size_t i = 0;
    for (auto _ : state) {
        switch (op) {
        case Op::Add: r = a[i] + b[i]; break;
        case Op::Multiply: r = a[i] * b[i]; break;
        case Op::Divide: r = a[i] / b[i]; break;
        }
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kCount;
    }
}

// A decimal as an integer of its digits, scale kScale.
void ToScaled(const char* text, mpz_t out) {
    std::string digits;
    for (const char* p = text; *p; ++p)
        if (*p != '.') digits += *p;
    mpz_set_str(out, digits.c_str(), 10);
}

void GmpScaled(benchmark::State& state, Op op) {
    std::vector<mpz_t> a(kCount), b(kCount);
    for (size_t i = 0; i < kCount; ++i) {
        mpz_init(a[i]);
        mpz_init(b[i]);
        ToScaled(kPairs[i][0], a[i]);
        ToScaled(kPairs[i][1], b[i]);
    }
    mpz_t r, num, rem, shift;
    mpz_inits(r, num, rem, shift, nullptr);
    mpz_ui_pow_ui(shift, 10, kPlaces);
    size_t i = 0;
    for (auto _ : state) {
        switch (op) {
        case Op::Add: mpz_add(r, a[i], b[i]); break;
        case Op::Multiply: mpz_mul(r, a[i], b[i]); break;
        case Op::Divide:
            // (a * 10^16) / b, rounded half to even on the remainder.
            mpz_mul(num, a[i], shift);
            mpz_tdiv_qr(r, rem, num, b[i]);
            mpz_mul_2exp(rem, rem, 1);
            mpz_abs(rem, rem);
            if (mpz_cmpabs(rem, b[i]) > 0 || (mpz_cmpabs(rem, b[i]) == 0 && mpz_odd_p(r)))
                mpz_sgn(num) * mpz_sgn(b[i]) < 0 ? mpz_sub_ui(r, r, 1) : mpz_add_ui(r, r, 1);
            break;
        }
        benchmark::DoNotOptimize(r->_mp_d);
        i = (i + 1) % kCount;
    }
    mpz_clears(r, num, rem, shift, nullptr);
    for (size_t k = 0; k < kCount; ++k) {
        mpz_clear(a[k]);
        mpz_clear(b[k]);
    }
}

const char* const kOps[] = {"Add", "Multiply", "Divide"};
const char* const kImpls[] = {"KVNUMBER", "cpp_dec_float_50", "GMP"};

// Prints as usual and keeps each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratio of KVNUMBER's time to each reference's (20-digit operands):\n");
        for (const char* op : kOps) {
            double kv = times_[std::string(op) + "/KVNUMBER"];
            double dec = times_[std::string(op) + "/cpp_dec_float_50"];
            double gmp = times_[std::string(op) + "/GMP"];
            if (kv <= 0 || dec <= 0 || gmp <= 0) continue;
            std::printf("  %-8s  KVNUMBER/cpp_dec_float_50 %6.2f   KVNUMBER/GMP %6.2f\n", op, kv / dec, kv / gmp);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    const Op ops[] = {Op::Add, Op::Multiply, Op::Divide};
    for (int k = 0; k < 3; ++k) {
        Op op = ops[k];
        benchmark::RegisterBenchmark((std::string(kOps[k]) + "/" + kImpls[0]).c_str(),
                                     [op](benchmark::State& s) { KvNumber(s, op); });
        benchmark::RegisterBenchmark((std::string(kOps[k]) + "/" + kImpls[1]).c_str(),
                                     [op](benchmark::State& s) { BoostDec(s, op); });
        benchmark::RegisterBenchmark((std::string(kOps[k]) + "/" + kImpls[2]).c_str(),
                                     [op](benchmark::State& s) { GmpScaled(s, op); });
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
