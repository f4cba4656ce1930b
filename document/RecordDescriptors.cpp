#include "document/RecordDescriptors.h"

#include <array>

namespace tarnelle::document {

namespace {

// The first descriptors (all, if fewer) must hold for a layout to be taken.
constexpr std::size_t kCheckedRecords = 8;

// Blocked first: a file with block descriptors also reads as plain RDWs (each block then
// looks like one record), while plain RDW records hardly ever hold a chain of their own.
constexpr std::array kLayouts
    = { VariableLayout::Blocked, VariableLayout::Rdw, VariableLayout::Swapped };

std::uint32_t bigEndian16(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) << 8 | bytes[1];
}

DescriptorChain checkLayout(std::string_view head, std::uint64_t fileSize, VariableLayout layout)
{
    return walkDescriptors(
        head, fileSize, layout, kCheckedRecords, [](std::uint64_t, std::uint64_t) {});
}

} // namespace

Descriptor readDescriptor(const unsigned char *bytes, VariableLayout layout)
{
    if (layout == VariableLayout::Swapped)
        return { bigEndian16(bytes + 2), bigEndian16(bytes) };
    return { bigEndian16(bytes), bigEndian16(bytes + 2) };
}

std::optional<std::uint32_t> detail::descriptorLength(
    std::string_view bytes, std::uint64_t at, VariableLayout layout)
{
    const Descriptor descriptor
        = readDescriptor(reinterpret_cast<const unsigned char *>(bytes.data() + at), layout);
    if (descriptor.rest != 0 || descriptor.length < kDescriptorBytes
        || descriptor.length > RecordFormat::kMaxRecordLength)
        return std::nullopt;
    return descriptor.length;
}

std::optional<VariableLayout> findVariableLayout(std::string_view head, std::uint64_t fileSize)
{
    for (VariableLayout layout : kLayouts) {
        const DescriptorChain chain = checkLayout(head, fileSize, layout);
        if (!chain.broken && chain.records > 0)
            return layout;
    }
    return std::nullopt;
}

VariableLayout closestVariableLayout(std::string_view head, std::uint64_t fileSize)
{
    if (const std::optional<VariableLayout> layout = findVariableLayout(head, fileSize))
        return *layout;
    for (VariableLayout layout : kLayouts) {
        const DescriptorChain chain = checkLayout(head, fileSize, layout);
        if (!chain.broken || chain.held > 0)
            return layout;
    }
    return VariableLayout::Rdw;
}

} // namespace tarnelle::document
