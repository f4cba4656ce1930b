#include "settings/RecentFormats.h"

#include "settings/IniFile.h"
#include "settings/Keys.h"

#include <algorithm>

namespace tarnelle::settings {

namespace {

std::string keyName(int number)
{
    return std::string(keys::RecentFormatsKeyPrefix) + std::to_string(number);
}

} // namespace

std::string entryText(const RecentFormat &format)
{
    return format.encoding + '|' + format.records + '|' + format.path;
}

std::optional<RecentFormat> entryFromText(std::string_view text)
{
    const std::size_t first = text.find('|');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = text.find('|', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    RecentFormat format { std::string(text.substr(0, first)),
        std::string(text.substr(first + 1, second - first - 1)),
        std::string(text.substr(second + 1)) };
    if (format.encoding.empty() || format.records.empty() || format.path.empty())
        return std::nullopt;
    return format;
}

RecentFormats RecentFormats::read(const IniFile &ini)
{
    RecentFormats recent;
    for (int number = 1; number <= keys::RecentFormatsCount; ++number) {
        const std::optional<RecentFormat> entry
            = entryFromText(ini.readString(keys::RecentFormatsSection, keyName(number), ""));
        if (entry && !recent.find(entry->path))
            recent.m_entries.push_back(*entry);
    }
    return recent;
}

void RecentFormats::write(IniFile &ini) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        ini.writeString(keys::RecentFormatsSection, keyName(int(i) + 1), entryText(m_entries[i]));
}

std::optional<RecentFormat> RecentFormats::find(std::string_view path) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [path](const RecentFormat &entry) { return entry.path == path; });
    if (found == m_entries.end())
        return std::nullopt;
    return *found;
}

void RecentFormats::remember(const RecentFormat &format)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                        [&format](const RecentFormat &entry) { return entry.path == format.path; }),
        m_entries.end());
    m_entries.insert(m_entries.begin(), format);
    if (m_entries.size() > std::size_t(keys::RecentFormatsCount))
        m_entries.resize(keys::RecentFormatsCount);
}

} // namespace tarnelle::settings
