// The compressing thread behind the PDF writer: every buffer comes back, in order, as a zlib
// stream that inflates to what went in, however many wait at once.

#include "print/writers/StreamCompressor.h"

#include <libdeflate.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using tarnelle::print::Deflater;
using tarnelle::print::StreamCompressor;

namespace {

// size has to be the exact length of the original: libdeflate refuses a stream that needs more
// room, and one that gives less comes back shortened through actual, so a wrong length shows
// either way.
std::string inflate(const std::string &compressed, std::size_t size)
{
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)>
        decompressor(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    std::string out(size, '\0');
    std::size_t actual = 0;
    const auto result = libdeflate_zlib_decompress(
        decompressor.get(), compressed.data(), compressed.size(), out.data(), out.size(), &actual);
    EXPECT_EQ(result, LIBDEFLATE_SUCCESS);
    out.resize(actual);
    return out;
}

std::vector<std::string> buffers()
{
    std::vector<std::string> result
        = { "", "x", "BT\n/F1 8 Tf\n1 0 0 1 18 770 Tm\n(LINE)Tj\nET\n" };
    std::string noise;
    // A fixed seed gives the same megabyte of noise in each run. The top 8 bits are taken because
    // the low bits of such a generator repeat after a few steps and would compress well.
    std::uint32_t state = 12345;
    for (int i = 0; i < (1 << 20); ++i) {
        state = state * 1103515245u + 12345u;
        noise.push_back(char(state >> 24));
    }
    result.push_back(noise);
    // Lengths run from 100 to 1543 bytes, so pages 0 and 26, both made of 'a', still differ (100
    // and 1062) and a swapped pair is noticed.
    for (int page = 0; page < 40; ++page)
        result.push_back(std::string(std::size_t(100 + page * 37), char('a' + page % 26)));
    return result;
}

} // namespace

TEST(StreamCompressor, ReturnsEveryBufferInOrder)
{
    for (const std::size_t ahead : { 1u, 2u, 8u }) {
        SCOPED_TRACE(ahead);
        const std::vector<std::string> inputs = buffers();
        StreamCompressor compressor(6, ahead);
        std::vector<std::string> outputs;
        for (const std::string &input : inputs) {
            // A full compressor throws on submit, so one buffer is taken first, ready or not.
            if (compressor.full())
                outputs.push_back(compressor.takeOldest());
            compressor.submit(input);
            while (compressor.oldestReady())
                outputs.push_back(compressor.takeOldest());
        }
        while (compressor.pending() > 0)
            outputs.push_back(compressor.takeOldest());
        ASSERT_EQ(outputs.size(), inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ(inflate(outputs[i], inputs[i].size()), inputs[i]) << "buffer " << i;
    }
}

TEST(StreamCompressor, MisuseIsRefused)
{
    StreamCompressor compressor(6, 1);
    EXPECT_THROW(compressor.takeOldest(), std::logic_error);
    compressor.submit("one");
    // "one" was never taken, so it fills the single place even if it is compressed by now.
    EXPECT_THROW(compressor.submit("two"), std::logic_error);
}

// A cancelled job destroys the writer with pages still queued: that must neither wait for them
// nor leave the thread running.
TEST(StreamCompressor, StopsWithBuffersQueued)
{
    // Room for 4, so none of the submits below is refused.
    auto compressor = std::make_unique<StreamCompressor>(12, 4);
    for (int i = 0; i < 4; ++i)
        compressor->submit(std::string(std::size_t(4) << 20, char('a' + i)));
    compressor.reset();
    SUCCEED();
}

TEST(Deflater, MatchesWhatWasCompressed)
{
    Deflater deflater(6);
    std::string out;
    for (const std::string &input : buffers()) {
        // out still holds the previous stream. Were compress to append, the pass for "x" would
        // inflate the empty first buffer's stream again and get "".
        deflater.compress(input, out);
        EXPECT_EQ(inflate(out, input.size()), input);
    }
}
