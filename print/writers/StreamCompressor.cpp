/*
 * Deflates buffers on one worker thread and returns them in submission order. submit() queues an
 * item, run() compresses it in place in the deque, and takeOldest() waits for the front item and
 * removes it. The mutex guards the queue, m_next and the stop flag, and one condition variable
 * carries wake-ups in both directions.
 */
#include "print/writers/StreamCompressor.h"

#include <libdeflate.h>

#include <stdexcept>
#include <utility>

namespace tarnelle::print {

Deflater::Deflater(int level)
    : m_compressor(libdeflate_alloc_compressor(level))
{
    if (!m_compressor)
        throw std::runtime_error("Cannot compress the document: out of memory.");
}

Deflater::~Deflater()
{
    libdeflate_free_compressor(m_compressor);
}

void Deflater::compress(const std::string &data, std::string &out)
{
    // Sized for the worst case first, then cut down to the bytes actually written.
    out.resize(libdeflate_zlib_compress_bound(m_compressor, data.size()));
    const std::size_t size
        = libdeflate_zlib_compress(m_compressor, data.data(), data.size(), out.data(), out.size());
    if (size == 0)
        throw std::runtime_error("Cannot compress the document.");
    out.resize(size);
}

// m_worker is the last member, so everything run() uses exists before the thread starts.
StreamCompressor::StreamCompressor(int level, std::size_t maxPending)
    : m_maxPending(maxPending == 0 ? 1 : maxPending)
    , m_deflater(level)
    , m_worker(&StreamCompressor::run, this)
{ }

// The worker finishes the buffer in hand, then exits; buffers still queued are dropped.
StreamCompressor::~StreamCompressor()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void StreamCompressor::submit(std::string data)
{
    if (full())
        throw std::logic_error("StreamCompressor: take the oldest buffer before submitting more");
    {
        const std::lock_guard lock(m_mutex);
        m_items.push_back(Item { std::move(data), false, {} });
    }
    ++m_pending;
    m_wake.notify_all();
}

bool StreamCompressor::oldestReady()
{
    const std::lock_guard lock(m_mutex);
    return !m_items.empty() && m_items.front().done;
}

std::string StreamCompressor::takeOldest()
{
    std::unique_lock lock(m_mutex);
    if (m_items.empty())
        throw std::logic_error("StreamCompressor: nothing was submitted");
    m_wake.wait(lock, [this] { return m_items.front().done; });
    Item item = std::move(m_items.front());
    m_items.pop_front();
    // Popping the front shifts every index down: with two finished items m_next goes from 2 to 1,
    // still the next submission's place.
    --m_next;
    lock.unlock();
    // Counted down before any rethrow, so a failed buffer also frees its place.
    --m_pending;
    if (item.error)
        std::rethrow_exception(item.error);
    return std::move(item.data);
}

void StreamCompressor::run()
{
    std::string input;
    std::string output;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_next < m_items.size(); });
        if (m_stopping)
            return;
        // Items before m_next are only read or popped by the caller once done is set, and a
        // deque keeps references to its elements valid when others are pushed or popped at
        // either end, so the item can be worked on outside the lock.
        Item &item = m_items[m_next];
        // Swapping under the lock lets compression run without it.
        input.swap(item.data);
        lock.unlock();
        std::exception_ptr error;
        try {
            m_deflater.compress(input, output);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        item.data.swap(output);
        item.error = error;
        item.done = true;
        ++m_next;
        m_wake.notify_all();
    }
}

} // namespace tarnelle::print
