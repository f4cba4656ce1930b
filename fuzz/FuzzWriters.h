#pragma once

// The writers' fuzz target as a function, so that the corpus can also be replayed without
// libFuzzer and every document it writes read back by qpdf and Ghostscript.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnelle::fuzz {

struct WrittenDocument
{
    // Empty when the input prints nothing (a range past the last page). Valid until the next
    // call: the buffer is kept from run to run, as a fresh one of megabytes every run would cost
    // more than the run itself.
    std::string_view bytes;
    bool pdf = true; // else PostScript
};

// Lays out and writes the document the input describes, checks the writer's invariants (and
// traps on the first one broken) and returns what the writer wrote.
WrittenDocument writeFuzzedDocument(const std::uint8_t *data, std::size_t size);

} // namespace tarnelle::fuzz
