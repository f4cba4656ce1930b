/*
 * Keeps the list of remembered formats and turns each entry into a string and back. read fills the
 * list from numbered settings, remember changes it in memory only, and write puts it into the
 * IniFile. Both read and remember keep the newest entry first and each path unique, so find can
 * stop at the first match.
 */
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

bool isControlName(std::string_view text)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::any_of(std::begin(keys::CarriageControlNames), std::end(keys::CarriageControlNames),
        [&](std::string_view name) {
            // Comparing both ranges to their ends makes the lengths count too, so "as" does not
            // pass for "asa".
            return std::equal(text.begin(), text.end(), name.begin(), name.end(),
                [&](char a, char b) { return lower(a) == lower(b); });
        });
}

// "<lines>;<channels>": the shape alone; whether the numbers make a form is for the reader of the
// entry to say.
bool isFormText(std::string_view text)
{
    const std::size_t semicolon = text.find(';');
    // One to three characters must precede the semicolon. In "66;1:1,2:7" it stands at 2; "66;"
    // passes as well, since all_of holds for an empty channel list.
    if (semicolon == 0 || semicolon == std::string_view::npos || semicolon > 3)
        return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::string_view lines = text.substr(0, semicolon);
    const std::string_view channels = text.substr(semicolon + 1);
    return std::all_of(lines.begin(), lines.end(), digit)
        && std::all_of(channels.begin(), channels.end(),
            [&](char c) { return digit(c) || c == ':' || c == ','; });
}

} // namespace

std::string entryText(const RecentFormat &format)
{
    if (format.control.empty() && format.form.empty())
        return format.encoding + '|' + format.records + '|' + format.path;
    return format.encoding + '|' + format.records + '|' + format.control + '|' + format.form + '|'
        + format.path;
}

std::optional<RecentFormat> entryFromText(std::string_view text)
{
    const std::size_t first = text.find('|');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = text.find('|', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    // Starts as the three-field reading, with everything after the second bar as the path; the
    // five-field reading below replaces it only when both extra fields fit.
    RecentFormat format { std::string(text.substr(0, first)),
        std::string(text.substr(first + 1, second - first - 1)),
        std::string(text.substr(second + 1)) };
    const std::size_t third = text.find('|', second + 1);
    // After a missing third bar, npos + 1 would wrap to 0 and find the first bar again.
    const std::size_t fourth = third == std::string_view::npos ? third : text.find('|', third + 1);
    if (fourth != std::string_view::npos) {
        const std::string_view control = text.substr(second + 1, third - second - 1);
        const std::string_view form = text.substr(third + 1, fourth - third - 1);
        // In "ibm037|fb:133|asa|66;1:1|/r.txt" the bars stand at 6, 13, 17 and 24, so the path
        // starts at 25. In "ibm037|fb:133|a|b|c" the "a" is no control name, and the path stays
        // "a|b|c".
        if (isControlName(control) && isFormText(form)) {
            format.control = control;
            format.form = form;
            format.path = text.substr(fourth + 1);
        }
    }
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
        // Lower numbers are newer, so the first entry for a path wins. An unreadable entry does
        // not end the loop; later ones move up.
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
    // Erasing before inserting keeps the path unique, and choosing a remembered file again pushes
    // no other entry out.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                        [&format](const RecentFormat &entry) { return entry.path == format.path; }),
        m_entries.end());
    m_entries.insert(m_entries.begin(), format);
    if (m_entries.size() > std::size_t(keys::RecentFormatsCount))
        m_entries.resize(keys::RecentFormatsCount);
}

} // namespace tarnelle::settings
