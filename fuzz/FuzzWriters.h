#pragma once

// The writers' fuzz target as a function, so that the corpus can also be replayed without
// libFuzzer and every document it writes read back by qpdf and Ghostscript.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnelle::fuzz {

struct WrittenDocument
{
    std::string bytes; // empty when the input prints nothing (a range past the last page)
    bool pdf = true; // else PostScript
};

// Lays out and writes the document the input describes, checks the writer's invariants (and
// traps on the first one broken) and returns what the writer wrote.
WrittenDocument writeFuzzedDocument(const std::uint8_t *data, std::size_t size);

} // namespace tarnelle::fuzz
