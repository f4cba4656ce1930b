#pragma once

#include "document/Records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnelle::document {

// A record or block descriptor word is four bytes: a big-endian length that counts the word
// itself, and a half that must be zero (the halves swapped in the Swapped layout).
inline constexpr std::uint32_t kDescriptorBytes = 4;

struct Descriptor
{
    std::uint32_t length = 0;
    std::uint32_t rest = 0; // the half that must be zero
};

// Reads the descriptor in the four bytes at `bytes` as `layout` lays it out.
Descriptor readDescriptor(const unsigned char *bytes, VariableLayout layout);

// How far a walk from the start of a file held.
struct DescriptorChain
{
    std::size_t records = 0; // records whose descriptors were read and held
    bool broken = false; // a descriptor was not one, or ran past the end of the file or block
    // Where the last whole record ends, or with blocks the last whole block: 0 when the first
    // did not hold.
    std::uint64_t held = 0;
};

// Follows the descriptors from the start of the file as far as `head` shows them, for at most
// `limit` records, and hands each record's data (offset in the file, length) to `visit`. Every
// step moves on by at least four bytes and stops where the head ends, so the walk is bounded by
// the head's size whatever the file size claims.
template <typename Visit>
DescriptorChain walkDescriptors(std::string_view head, std::uint64_t fileSize,
    VariableLayout layout, std::size_t limit, Visit &&visit);

// The layout a file of variable records has, judged on the descriptors of its first records
// in `head`: nothing when no layout holds. Detection and opening both take it from here, so a
// file is never read in one layout and described in another.
std::optional<VariableLayout> findVariableLayout(std::string_view head, std::uint64_t fileSize);

// For a file the user says has variable records: the layout that holds, else the first whose
// first record (or block) holds as far as `head` shows it, Blocked, Rdw then Swapped: its
// records open up to the descriptor that breaks the chain.
VariableLayout closestVariableLayout(std::string_view head, std::uint64_t fileSize);

namespace detail {

// The length of the descriptor at `at`, or nothing when it is not one. The caller has made sure
// the four bytes are in `bytes`.
std::optional<std::uint32_t> descriptorLength(
    std::string_view bytes, std::uint64_t at, VariableLayout layout);

} // namespace detail

template <typename Visit>
DescriptorChain walkDescriptors(std::string_view head, std::uint64_t fileSize,
    VariableLayout layout, std::size_t limit, Visit &&visit)
{
    // A block holds at least one descriptor of a record.
    constexpr std::uint32_t kMinBlock = 2 * kDescriptorBytes;
    DescriptorChain chain;
    const bool blocked = layout == VariableLayout::Blocked;
    std::uint64_t at = 0;
    std::uint64_t blockEnd = 0;
    while (chain.records < limit && at < fileSize) {
        const std::uint64_t end = blocked && at < blockEnd ? blockEnd : fileSize;
        if (at + kDescriptorBytes > end) {
            chain.broken = true;
            break;
        }
        if (at + kDescriptorBytes > head.size())
            break;
        const std::optional<std::uint32_t> length = detail::descriptorLength(head, at, layout);
        if (blocked && at == blockEnd) {
            if (!length || *length < kMinBlock || at + *length > fileSize) {
                chain.broken = true;
                break;
            }
            blockEnd = at + *length;
            at += kDescriptorBytes;
            continue;
        }
        if (!length || at + *length > end) {
            chain.broken = true;
            break;
        }
        visit(at + kDescriptorBytes, std::uint64_t(*length - kDescriptorBytes));
        at += *length;
        ++chain.records;
        if (!blocked || at == blockEnd)
            chain.held = at;
    }
    return chain;
}

} // namespace tarnelle::document
