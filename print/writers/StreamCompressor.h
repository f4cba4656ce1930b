#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

struct libdeflate_compressor;

namespace tarnelle::print {

// Deflates buffers into zlib streams (a PDF's FlateDecode), one compressor reused for every
// buffer. Not thread-safe: one per thread.
class Deflater
{
public:
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // Replaces out with the compressed data. Throws std::runtime_error when it cannot.
    void compress(const std::string &data, std::string &out);

private:
    libdeflate_compressor *m_compressor;
};

// Compresses a sequence of buffers on a second thread while the caller goes on producing the
// next ones, and hands the results back in the order they were submitted. Deflate is most of
// the cost of writing a long report's PDF; overlapping it with the page layout takes it off the
// critical path on any machine with two cores, and the output stays byte for byte the same.
//
// At most maxPending buffers wait at once, so memory stays flat however fast pages come.
class StreamCompressor
{
public:
    StreamCompressor(int level, std::size_t maxPending);
    ~StreamCompressor();
    StreamCompressor(const StreamCompressor &) = delete;
    StreamCompressor &operator=(const StreamCompressor &) = delete;

    // Queues data. When maxPending buffers already wait, the caller must take the oldest first.
    void submit(std::string data);
    std::size_t pending() const { return m_pending; }
    bool full() const { return m_pending >= m_maxPending; }
    // True when the oldest buffer is compressed (takeOldest() will not wait).
    bool oldestReady();
    // Waits for the oldest buffer and returns it compressed; rethrows what compressing it threw.
    std::string takeOldest();

private:
    struct Item
    {
        std::string data; // the input until done, then the compressed bytes
        bool done = false;
        std::exception_ptr error;
    };

    void run();

    const std::size_t m_maxPending;
    std::size_t m_pending = 0; // submitted and not taken; touched by the caller's thread only
    Deflater m_deflater; // the worker's
    std::mutex m_mutex;
    std::condition_variable m_wake; // work for the worker, or a result for the caller
    std::deque<Item> m_items; // oldest first
    std::size_t m_next = 0; // index in m_items of the next buffer to compress
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace tarnelle::print
