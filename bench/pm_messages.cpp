// The window system, headless: messages sent and posted per second, and the
// time from creating 1,000 windows to their first complete paint.  Each
// benchmark reports "vs_ref": its time per item over the time per item of a
// reference doing the bare work in the same run (a call through a function
// pointer; a queue of plain records; filling the same rectangles through
// presentation spaces without windows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>

#include "platform/gpi/gpi.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"

namespace {

HAB g_hab = 0;
long g_count = 0;

MRESULT CountProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER + 1) {
        g_count += mp1;
        return 1;
    }
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = pm::BeginPaint(hwnd, &r);
        gpi::FillRect(hps, r, CLR_BLUE);
        pm::EndPaint(hps);
        return 0;
    }
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The reference's time per item, measured over n items.
template <typename F> double RefPerItem(long n, F f) {
    auto t0 = Clock::now();
    for (long i = 0; i < n; ++i) f(i);
    return Seconds(t0, Clock::now()) / static_cast<double>(n);
}

MRESULT (*volatile g_direct)(HWND, ULONG, MPARAM, MPARAM) = CountProc;

void BM_SendMsg(benchmark::State& state) {
    HWND w = pm::CreateWindow(HWND_DESKTOP, "count", "", 0, 0, 0, 10, 10);
    double ref = RefPerItem(1000000, [&](long i) { benchmark::DoNotOptimize(g_direct(w, WM_USER + 1, i & 1, 0)); });
    long items = 0;
    auto t0 = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pm::SendMsg(w, WM_USER + 1, 1, 0));
        ++items;
    }
    double ours = Seconds(t0, Clock::now()) / static_cast<double>(items);
    state.SetItemsProcessed(items);
    state.counters["vs_ref"] = ours / ref;
    pm::DestroyWindow(w);
}
BENCHMARK(BM_SendMsg);

// Posts a queue-full of messages (100) and gets and dispatches them.
void BM_PostAndDispatch(benchmark::State& state) {
    HWND w = pm::CreateWindow(HWND_DESKTOP, "count", "", 0, 0, 0, 10, 10);
    std::deque<QMSG> plain;
    double ref = RefPerItem(100000, [&](long i) {
        plain.push_back(QMSG{w, WM_USER + 1, i & 1, 0, 0, {0, 0}});
        if (plain.size() == 100)
            while (!plain.empty()) {
                g_direct(plain.front().hwnd, plain.front().msg, plain.front().mp1, 0);
                plain.pop_front();
            }
    });
    long items = 0;
    QMSG q;
    auto t0 = Clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) pm::PostMsg(w, WM_USER + 1, 1, 0);
        while (pm::PeekMsg(g_hab, &q)) pm::DispatchMsg(g_hab, &q);
        items += 100;
    }
    double ours = Seconds(t0, Clock::now()) / static_cast<double>(items);
    state.SetItemsProcessed(items);
    state.counters["vs_ref"] = ours / ref;
    pm::DestroyWindow(w);
}
BENCHMARK(BM_PostAndDispatch);

// 1,000 visible windows, 40 by 25 of 24 x 18 pixels inside one parent, from
// their creation to the end of their first paint.
void BM_CreateThousandToFirstPaint(benchmark::State& state) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 500);
    double ref = RefPerItem(1000, [&](long i) {
        HPS hps = gpi::CreateSurfacePS(scratch, (i % 40) * 25, (i / 40) * 20, 24, 18);
        gpi::FillRect(hps, RECTL{0, 0, 24, 18}, CLR_BLUE);
        gpi::DestroyPS(hps);
    });
    cairo_surface_destroy(scratch);
    QMSG q;
    double total = 0;
    long windows = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        HWND parent = pm::CreateWindow(HWND_DESKTOP, "count", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1000, 500);
        for (int i = 0; i < 1000; ++i)
            pm::CreateWindow(parent, "count", "", WS_VISIBLE, (i % 40) * 25, (i / 40) * 20, 24, 18);
        while (pm::PeekMsg(g_hab, &q)) pm::DispatchMsg(g_hab, &q);
        total += Seconds(t0, Clock::now());
        windows += 1000;
        state.PauseTiming();
        pm::DestroyWindow(parent);
        while (pm::PeekMsg(g_hab, &q)) pm::DispatchMsg(g_hab, &q);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(windows);
    state.counters["vs_ref"] = total / static_cast<double>(windows) / ref;
}
BENCHMARK(BM_CreateThousandToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    pm::DisplayOptions opt;
    opt.kind = pm::DisplayKind::Headless;
    g_hab = pm::Initialize(opt);
    if (!g_hab || !pm::CreateMsgQueue(g_hab, 100) || !pm::RegisterClass(g_hab, "count", CountProc, 0, 1))
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pm::Terminate(g_hab);
    return 0;
}
