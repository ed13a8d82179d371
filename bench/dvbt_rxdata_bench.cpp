// Replies of the DVB-T module through the parser: a mix of every reply kind, list entries included,
// as the tick hands them over. Items are replies.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "protocol/dvbt/dvbt_data.h"

namespace {

std::vector<std::vector<uint8_t>> ReplyMix() {
    const std::vector<std::pair<uint8_t, uint8_t>> kinds = {
        {17, 1},  {18, 6},  {19, 2},  {20, 32}, {21, 1},  {22, 1},   {23, 40},  {24, 32},  {32, 2},  {33, 2},
        {35, 1},  {37, 1},  {48, 2},  {49, 2},  {50, 1},  {51, 1},   {52, 1},   {53, 1},   {54, 1},  {55, 2},
        {56, 2},  {57, 2},  {64, 2},  {80, 2},  {81, 1},  {82, 1},   {83, 2},   {84, 2},   {85, 36}, {86, 36},
        {87, 1},  {97, 36}, {101, 1}, {102, 1}, {104, 1}, {105, 2},  {112, 1},  {113, 4},
    };
    std::vector<std::vector<uint8_t>> replies;
    for (auto [code, n] : kinds) {
        std::vector<uint8_t> r = {code, n};
        for (uint8_t i = 0; i < n; ++i) r.push_back(static_cast<uint8_t>(0x30 + i));
        replies.push_back(r);
    }
    return replies;
}

void BM_RxDataMix(benchmark::State& state) {
    const auto replies = ReplyMix();
    CDVBTData dvbt;  // no port
    size_t done = 0;
    for (auto _ : state) {
        for (const auto& r : replies) dvbt.RxData(r.data(), r[1]);
        done += replies.size();
        // Keep the command queue from filling, as the sender does.
        for (int i = 0; i < 8; ++i) dvbt.Main();
    }
    state.SetItemsProcessed(static_cast<int64_t>(done));
}
BENCHMARK(BM_RxDataMix);

}  // namespace

BENCHMARK_MAIN();
