#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnelle::settings {

class IniFile;

// The format the user chose for a file: the code page's and the records' names as the command
// line writes them ("ibm037", "fb:133", "auto"), and the file's path; the carriage control's
// name ("auto", "basic", "asa", "machine", in any letter case) and the form, its length and its
// channels ("66;1:1,2:7"). Entries of earlier versions have no carriage control and no form:
// both are empty then.
struct RecentFormat
{
    std::string encoding;
    std::string records;
    std::string path;
    std::string control {};
    std::string form {};

    bool operator==(const RecentFormat &) const = default;
};

// "<encoding>|<records>|<control>|<form>|<path>", or "<encoding>|<records>|<path>" for an entry
// without control and form, and back; nothing for a text without two "|" or with an empty part.
// The path is last and may hold "|": a text is read with control and form only when the two
// fields after the records are a carriage control's name and a form, else as an earlier
// version's entry with all after the records as its path.
std::string entryText(const RecentFormat &format);
std::optional<RecentFormat> entryFromText(std::string_view text);

// The formats chosen for the last keys::RecentFormatsCount files, newest first.
class RecentFormats
{
public:
    // Entries that cannot be read, and later entries for a path met before, are skipped.
    static RecentFormats read(const IniFile &ini);
    // Writes every entry, as File1 onwards.
    void write(IniFile &ini) const;

    // The choice for the file, if one is remembered. Paths are compared as they are.
    std::optional<RecentFormat> find(std::string_view path) const;
    // Puts the choice at the top, in place of any earlier one for the same path; the oldest
    // entry drops out past the limit.
    void remember(const RecentFormat &format);

    const std::vector<RecentFormat> &entries() const { return m_entries; }

    bool operator==(const RecentFormats &) const = default;

private:
    std::vector<RecentFormat> m_entries;
};

} // namespace tarnelle::settings
