// Fuzz target for the channel parser: any bytes must parse without touching
// memory outside the store, and leave a playable count within it.
#include <cstdint>
#include <cstdio>

#include "app/startup.h"
#include "io/channel_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NPstate* state = [] {
        std::freopen("/dev/null", "w", stdout);
        return npStateNew();
    }();
    npChannelParse(state, reinterpret_cast<const char*>(data), static_cast<long>(size));
    if (state->channel_sample_count < 1 || state->channel_sample_count > kNPchannelSampleMax) __builtin_trap();
    if (state->channel_sample != 0) __builtin_trap();
    return 0;
}
