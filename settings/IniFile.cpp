/*
 * Reads and writes single settings by scanning the whole text of an INI file on each call. Both
 * directions share locate, which walks the text line by line through parseLine and reports offsets
 * into it. A read cuts the value out at those offsets; a write builds a complete new text around
 * them and hands it to replaceFile. Integers and flags are converted to and from text on top of
 * the string calls, and the key overloads only unpack their key, so file access stays in
 * readString and writeString.
 */
#include "settings/IniFile.h"

#include "settings/AtomicFile.h"
#include "settings/IntegerRules.h"

#include <optional>
#include <utility>

namespace tarnelle::settings {

namespace {

// Applies to reading only; writeString stores longer values whole.
constexpr std::size_t maxValueLength = 1023;

#ifdef _WIN32
constexpr std::string_view platformLineEnd = "\r\n";
#else
constexpr std::string_view platformLineEnd = "\n";
#endif

constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only A to Z, so bytes above 127 must match exactly and the result doesn't depend on the
// locale.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

enum class LineKind { Blank, Comment, Section, Entry, Other };

// The positions are offsets into the whole text, not into the line, and name is a view of that
// text, which must therefore outlive the Line.
struct Line
{
    std::size_t begin = 0;
    std::size_t end = 0; // where the line break starts
    std::size_t next = 0; // where the following line starts
    LineKind kind = LineKind::Other;
    std::string_view name; // of a section or an entry's key, trimmed
    std::size_t valueBegin = 0; // an entry's value, after the "=" and the blanks that follow it

    bool hasLineBreak() const { return next > end; }
};

// Expects begin to be the start of a line. When begin lies inside the text, next is greater than
// begin, which is what ends the loop in locate.
Line parseLine(std::string_view text, std::size_t begin)
{
    Line line;
    line.begin = begin;
    line.end = text.find_first_of("\r\n", begin);
    if (line.end == std::string_view::npos) {
        line.end = line.next = text.size();
    } else {
        line.next = line.end + 1;
        if (text[line.end] == '\r' && line.next < text.size() && text[line.next] == '\n')
            ++line.next;
    }

    const std::string_view content = text.substr(begin, line.end - begin);
    const std::string_view body = trimmed(content);
    if (body.empty()) {
        line.kind = LineKind::Blank;
        return line;
    }
    // Tested before the "=" search, so "; Left=1" stays a comment instead of becoming an entry.
    if (body.front() == ';' || body.front() == '#') {
        line.kind = LineKind::Comment;
        return line;
    }
    // Without a "]" the line falls through to the entry test: "[x=1" is an entry whose key is
    // "[x".
    if (body.front() == '[') {
        const std::size_t close = body.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            // For "[ Font ] x" close is 7, so the six characters " Font " are taken and trimmed to
            // "Font".
            line.name = trimmed(body.substr(1, close - 1));
            return line;
        }
    }
    // Searches the untrimmed content so that the position counts from begin. With "Left = 100"
    // starting at 20, equals is 5, the value scan starts at 26 and skips one blank to 27.
    const std::size_t equals = content.find('=');
    if (equals != std::string_view::npos) {
        const std::string_view key = trimmed(content.substr(0, equals));
        if (!key.empty()) {
            line.kind = LineKind::Entry;
            line.name = key;
            std::size_t value = begin + equals + 1;
            while (value < line.end && isBlank(text[value]))
                ++value;
            line.valueBegin = value;
            return line;
        }
    }
    line.kind = LineKind::Other;
    return line;
}

// Where a key is, or where it would go.
struct Location
{
    bool sectionFound = false;
    std::optional<Line> entry;
    // The line a new entry follows: the section's last line that is neither blank nor a comment
    // when the section exists, else the file's last line. Unset for an empty file.
    std::optional<Line> before;
};

// Scans in two phases, before and after the section header, and stops at the key or at the next
// header.
Location locate(std::string_view text, std::string_view section, std::string_view key)
{
    Location location;
    for (std::size_t pos = 0; pos < text.size();) {
        const Line line = parseLine(text, pos);
        pos = line.next;
        if (!location.sectionFound) {
            // Every line counts here, blanks and comments too, so a missing section ends up after
            // the file's last line. Once the header matches, it is itself the first candidate, so
            // a key added to an empty section goes right below it.
            location.before = line;
            if (line.kind == LineKind::Section && sameName(line.name, section))
                location.sectionFound = true;
            continue;
        }
        if (line.kind == LineKind::Section)
            break; // the end of the first copy of the section; later copies don't count
        if (line.kind == LineKind::Entry && sameName(line.name, key)) {
            location.entry = line;
            break;
        }
        if (line.kind != LineKind::Blank && line.kind != LineKind::Comment)
            location.before = line;
    }
    return location;
}

std::string_view lineEndOf(std::string_view text)
{
    const std::size_t found = text.find_first_of("\r\n");
    if (found == std::string_view::npos)
        return platformLineEnd;
    // The first line end decides for the whole file, even when later ones differ.
    if (text[found] == '\n')
        return "\n";
    return found + 1 < text.size() && text[found + 1] == '\n' ? "\r\n" : "\r";
}

// Expects names already trimmed, since the last test looks only at the key's first character. It
// refuses what would read back differently: key "a=b" with value "1" would return as key "a" with
// value "b=1". An empty section name passes and is written as "[]".
bool canHold(std::string_view section, std::string_view key, std::string_view value)
{
    const auto hasLineBreak = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    if (section.find(']') != std::string_view::npos)
        return false;
    if (key.empty() || key.find('=') != std::string_view::npos)
        return false;
    return key.front() != '[' && key.front() != ';' && key.front() != '#';
}

// The file's text after writing: only the value's bytes change, or one or two lines are added.
std::string withValue(
    std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const Location location = locate(text, section, key);
    std::string result;
    result.reserve(text.size() + section.size() + key.size() + value.size() + 8);

    if (location.entry) {
        const Line &entry = *location.entry;
        result.append(text.substr(0, entry.valueBegin));
        result.append(value);
        // Resuming at the line's end drops blanks after the old value but keeps the line break:
        // "Left = 100 " set to 250 becomes "Left = 250".
        result.append(text.substr(entry.end));
        return result;
    }

    const std::string_view lineEnd = lineEndOf(text);
    std::size_t insertAt = 0;
    if (location.before) {
        insertAt = location.before->next;
        result.append(text.substr(0, insertAt));
        // A last line without a break needs one first, or the new text would run on from it.
        if (!location.before->hasLineBreak())
            result.append(lineEnd);
    }
    if (!location.sectionFound) {
        result.append("[").append(section).append("]").append(lineEnd);
    }
    result.append(key).append("=").append(value);
    // In a file of lone "\r" line ends, a new line placed before a "\n" would swallow it as
    // one "\r\n" and merge a line into ours.
    const bool beforeLineFeed = insertAt < text.size() && text[insertAt] == '\n';
    result.append(lineEnd == "\r" && beforeLineFeed ? std::string_view("\r\n") : lineEnd);
    result.append(text.substr(insertAt));
    return result;
}

} // namespace

// The message names only the file, so a refused key, a failed read and a failed replacement look
// alike to the caller.
WriteError::WriteError(const std::string &fileName)
    : std::runtime_error("Unable to write to " + fileName)
{ }

IniFile::IniFile(std::string fileName)
    : m_fileName(std::move(fileName))
{ }

std::string IniFile::readString(
    std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    std::string text;
    if (platform::readFile(m_fileName, text) != platform::ReadResult::Read)
        return std::string(defaultValue);
    // Names in the file are compared trimmed, so the requested ones must be trimmed too or " Left"
    // would never match.
    const Location location = locate(text, trimmed(section), trimmed(key));
    if (!location.entry)
        return std::string(defaultValue);
    const Line &entry = *location.entry;
    std::string_view value
        = std::string_view(text).substr(entry.valueBegin, entry.end - entry.valueBegin);
    // Trimming comes before the cut, so surrounding blanks don't use up the limit.
    value = trimmed(value).substr(0, maxValueLength);
    return std::string(value);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    section = trimmed(section);
    key = trimmed(key);
    // Checked before any file access, so a refused name or value leaves the file alone.
    if (!canHold(section, key, value))
        throw WriteError(m_fileName);

    std::string text;
    // Missing is let through: the text is then empty, and withValue produces just the section
    // header and the entry.
    if (platform::readFile(m_fileName, text) == platform::ReadResult::Failed)
        throw WriteError(m_fileName);
    const std::string updated = withValue(text, section, key, value);
    if (updated == text)
        return;
    if (!platform::replaceFile(m_fileName, updated))
        throw WriteError(m_fileName);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    // Absent and empty values both fail to parse, so both give the default.
    return parseInteger(readString(section, key, {})).value_or(defaultValue);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

// Text that is not an integer, such as "True", gives the default, while "2" or "-1" reads as on.
bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    // The default travels as 1 or 0, so the comparison with 0 turns it back into the same flag.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

std::string IniFile::readString(const TextKey &key) const
{
    return readString(key.section, key.name, key.defaultValue);
}

void IniFile::writeString(const TextKey &key, std::string_view value)
{
    writeString(key.section, key.name, value);
}

int IniFile::readInteger(const IntegerKey &key) const
{
    return readInteger(key.section, key.name, key.defaultValue);
}

void IniFile::writeInteger(const IntegerKey &key, int value)
{
    writeInteger(key.section, key.name, value);
}

bool IniFile::readBool(const FlagKey &key) const
{
    return readBool(key.section, key.name, key.defaultValue);
}

void IniFile::writeBool(const FlagKey &key, bool value)
{
    writeBool(key.section, key.name, value);
}

} // namespace tarnelle::settings
