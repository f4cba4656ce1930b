/*
 * Moves an Options value between the settings file and memory, and works out the format and layout
 * each file opens with. Loading starts from the member defaults and lets small readers replace
 * them group by group, checking ranges and names on the way; saving writes the same keys back in a
 * form those readers accept. Two tables of names serve both directions, so a name written from
 * them is one they read. What belongs to a single file travels apart from the general keys, as an
 * entry of the recent formats that is built and taken apart here.
 */
#include "ui/options/Options.h"

#include "settings/IniFile.h"
#include "settings/Keys.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace tarnelle::ui {

namespace keys = settings::keys;

namespace {

// The longest face name the font takes; a longer one is cut.
constexpr std::size_t kMaxFontNameLength = 31;

// Searched by value when writing and by name when reading. A choice added without a row here would
// be written as Auto and could not be read back.
constexpr std::pair<print::ControlChoice, std::string_view> kControlNames[] = {
    { print::ControlChoice::Auto, keys::CarriageControlAuto },
    { print::ControlChoice::Basic, keys::CarriageControlBasic },
    { print::ControlChoice::Asa, keys::CarriageControlAsa },
    { print::ControlChoice::Machine, keys::CarriageControlMachine },
};

// The same two-way table for the fit; a value without a row is written as None.
constexpr std::pair<FitChoice, std::string_view> kFitNames[] = {
    { FitChoice::None, keys::FitNone },
    { FitChoice::Width, keys::FitWidthName },
    { FitChoice::Page, keys::FitPage },
};

// Changes A to Z and leaves every other byte as it is, so the result does not depend on the
// locale: 'S' becomes 's', a digit stays.
char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameLetters(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal gets no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return lowered(x) == lowered(y);
    });
}

// A decimal number with blanks around it and an optional sign, as the entry's form starts; 0
// for anything else, which no form's length is.
int formLinesOf(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars accepts a minus but no plus, so the plus is taken off here: " +66 " reads as 66.
    // A negative number does come through, and the caller's range check refuses it.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "66x" stops at the x and gives 0, as do an empty text
    // and a number too large for int.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

FitChoice readFit(const settings::IniFile &ini)
{
    // A file from before Fit has only the Fit Width flag. No value can hold a line end, so one
    // tells a missing key from any text.
    const std::string fit = ini.readString(keys::Fit.section, keys::Fit.name, "\n");
    if (fit == "\n")
        return ini.readBool(keys::FitWidth) ? FitChoice::Width : FitChoice::None;
    // A Fit entry that is present but unknown or empty means None; the older flag is asked only
    // when the key is missing.
    return fitChoiceFromName(fit).value_or(FitChoice::None);
}

// Replaces a font field only when the file holds something usable: an empty name, a size of 0 or
// less, or an unknown style name leaves what `options` already has.
void readFont(const settings::IniFile &ini, Options &options)
{
    const std::string name = ini.readString(keys::FontName);
    if (!name.empty())
        options.fontName = name.substr(0, kMaxFontNameLength);
    if (const int size = ini.readInteger(keys::FontSize); size > 0)
        options.fontSize = size;
    if (const auto style = settings::styleFromName(ini.readString(keys::FontStyle)))
        options.fontStyle = *style;
}

void readPageSetup(const settings::IniFile &ini, Options &options)
{
    options.fit = readFit(ini);
    options.headersFooters
        = { { ini.readString(keys::HeaderLeft), ini.readString(keys::HeaderCentre),
                ini.readString(keys::HeaderRight) },
              { ini.readString(keys::FooterLeft), ini.readString(keys::FooterCentre),
                  ini.readString(keys::FooterRight) } };
    // Whether the name stands for a paper is for the printer to tell.
    if (std::string name = ini.readString(keys::PaperSize); !name.empty()) {
        // A negative margin counts as 0, so -50 in the file becomes 0 and 1270 stays 1270. The
        // margins are read only when a paper is named; without a name `paper` stays empty.
        const auto hundredths
            = [&](const settings::IntegerKey &key) { return std::max(0, ini.readInteger(key)); };
        options.paper = PaperSetting { std::move(name), hundredths(keys::LeftMargin),
            hundredths(keys::TopMargin), hundredths(keys::RightMargin),
            hundredths(keys::BottomMargin) };
    }
}

// The order matters: the line count is settled first because the channels are parsed against it,
// and defaultForm must be complete before fileLayout copies it.
void readReportFormat(const settings::IniFile &ini, Options &options)
{
    int lines = ini.readInteger(keys::FormLines);
    // A count out of range goes back to the default, not to the nearest limit.
    if (lines < keys::FormLinesMin || lines > keys::FormLinesMax)
        lines = keys::FormLines.defaultValue;
    // Channels that do not parse are replaced by the default ones at the same length, so a valid
    // line count survives. value_or evaluates its argument even when the first parse succeeds, so
    // the default text has to parse for every length from FormLinesMin to FormLinesMax.
    options.defaultForm = print::parseChannels(ini.readString(keys::Channels), lines)
                              .value_or(*print::parseChannels(keys::Channels.defaultValue, lines));
    // The carriage control is each file's own: a file without a choice starts from Auto.
    options.fileLayout = { print::ControlChoice::Auto, options.defaultForm };
    options.bands.tint
        = print::bandTintFromName(ini.readString(keys::Bands)).value_or(print::BandTint::None);
    options.bands.lines = ini.readInteger(keys::BandLines);
    if (options.bands.lines < keys::BandLinesMin || options.bands.lines > keys::BandLinesMax)
        options.bands.lines = keys::BandLines.defaultValue;
    options.showBandsInView = ini.readBool(keys::ShowBandsInView);
}

void writePageSetup(settings::IniFile &ini, const Options &options)
{
    // The old Fit Width flag stays in a file that has it: IniFile removes no key, and Fit is
    // what is read.
    ini.writeString(keys::Fit, fitChoiceName(options.fit));
    const print::HeadersFooters &lines = options.headersFooters;
    ini.writeString(keys::HeaderLeft, lines.header.left);
    ini.writeString(keys::HeaderCentre, lines.header.centre);
    ini.writeString(keys::HeaderRight, lines.header.right);
    ini.writeString(keys::FooterLeft, lines.footer.left);
    ini.writeString(keys::FooterCentre, lines.footer.centre);
    ini.writeString(keys::FooterRight, lines.footer.right);
    // No paper is written as an empty name with zero margins, which readPageSetup turns back into
    // no paper.
    const PaperSetting paper = options.paper.value_or(PaperSetting {});
    ini.writeString(keys::PaperSize, paper.name);
    ini.writeInteger(keys::LeftMargin, paper.left);
    ini.writeInteger(keys::TopMargin, paper.top);
    ini.writeInteger(keys::RightMargin, paper.right);
    ini.writeInteger(keys::BottomMargin, paper.bottom);
}

} // namespace

// Works on a copy and falls back to the saved value for each choice the run leaves unset. Saving
// the result would write the run's control codes, tint and fit into the settings file, so the
// saved value has to be kept apart from it.
Options withOverride(const Options &saved, const PrintOverride &run)
{
    Options options = saved;
    options.controlCodes = run.controlCodes.value_or(saved.controlCodes);
    options.fileLayout.control = run.control.value_or(saved.fileLayout.control);
    // Only the length in the open file's layout changes; its channels and the defaultForm stay as
    // saved.
    options.fileLayout.form.lines = run.formLines.value_or(saved.fileLayout.form.lines);
    options.bands.tint = run.bands.value_or(saved.bands.tint);
    options.fit = run.fit.value_or(saved.fit);
    return options;
}

Options loadOptions(const settings::IniFile &ini)
{
    // The member defaults stand for what is not read below; orientationChosen is one of these, so
    // each load begins with no orientation chosen.
    Options options;
    options.fixedPitchOnly = ini.readBool(keys::ShowFixedPitchOnly);
    options.controlCodes = ini.readBool(keys::UseMainframeControlCodes);
    options.lineNumbers = ini.readBool(keys::PrintLineNumbers);
    // Only the exact text selects portrait.
    options.orientation = ini.readString(keys::DefaultOrientation) == keys::Portrait
        ? print::Orientation::Portrait
        : print::Orientation::Landscape;
    options.frame = { ini.readInteger(keys::Left), ini.readInteger(keys::Top),
        ini.readInteger(keys::Width), ini.readInteger(keys::Height) };
    readFont(ini, options);
    options.pathName = ini.readString(keys::PathName);
    readPageSetup(ini, options);
    readReportFormat(ini, options);
    options.recentFormats = settings::RecentFormats::read(ini);
    return options;
}

// fileLayout and orientationChosen are not written: the first reaches the file only through an
// entry in recentFormats, the second lasts for the run.
void saveOptions(settings::IniFile &ini, const Options &options)
{
    ini.writeBool(keys::ShowFixedPitchOnly, options.fixedPitchOnly);
    ini.writeBool(keys::UseMainframeControlCodes, options.controlCodes);
    ini.writeBool(keys::PrintLineNumbers, options.lineNumbers);
    ini.writeString(keys::DefaultOrientation, orientationName(options.orientation));
    ini.writeInteger(keys::Left, options.frame.left);
    ini.writeInteger(keys::Top, options.frame.top);
    ini.writeInteger(keys::Height, options.frame.height);
    ini.writeInteger(keys::Width, options.frame.width);
    ini.writeString(keys::FontName, options.fontName);
    ini.writeInteger(keys::FontSize, options.fontSize);
    if (const auto name = settings::styleName(options.fontStyle))
        ini.writeString(keys::FontStyle, *name);
    ini.writeString(keys::PathName, options.pathName);
    writePageSetup(ini, options);
    // The form takes two keys, and both are needed to read it back: the channels are parsed
    // against this length.
    ini.writeInteger(keys::FormLines, options.defaultForm.lines);
    ini.writeString(keys::Channels, print::formatChannels(options.defaultForm));
    ini.writeString(keys::Bands, print::bandTintName(options.bands.tint));
    ini.writeInteger(keys::BandLines, options.bands.lines);
    ini.writeBool(keys::ShowBandsInView, options.showBandsInView);
    // After the keys above, so that a new file has them in their order; nothing until a format
    // was chosen for some file.
    options.recentFormats.write(ini);
}

std::string_view orientationName(print::Orientation orientation)
{
    // The names are the same constants loadOptions compares with, so the exact match there finds
    // Portrait again.
    return orientation == print::Orientation::Portrait ? keys::Portrait : keys::Landscape;
}

std::string_view controlChoiceName(print::ControlChoice choice)
{
    for (const auto &[value, name] : kControlNames) {
        if (value == choice)
            return name;
    }
    // Reached for a value without a row in the table, so the caller still gets a name that can be
    // read back.
    return keys::CarriageControlAuto;
}

std::optional<print::ControlChoice> controlChoiceFromName(std::string_view name)
{
    for (const auto &[value, known] : kControlNames) {
        if (sameLetters(name, known))
            return value;
    }
    // The caller decides what an unknown name means: rememberedLayout takes it as Auto.
    return std::nullopt;
}

std::string_view fitChoiceName(FitChoice choice)
{
    for (const auto &[value, name] : kFitNames) {
        if (value == choice)
            return name;
    }
    return keys::FitNone;
}

std::optional<FitChoice> fitChoiceFromName(std::string_view name)
{
    for (const auto &[value, known] : kFitNames) {
        if (sameLetters(name, known))
            return value;
    }
    return std::nullopt;
}

document::FormatChoice rememberedChoice(
    const settings::RecentFormats &recent, const std::string &path)
{
    // A file with no entry keeps this default choice; otherwise the encoding and the records are
    // read from their own fields into it.
    document::FormatChoice choice;
    if (const auto entry = recent.find(path)) {
        document::readEncodingChoice(entry->encoding, choice);
        document::readRecordsChoice(entry->records, choice);
    }
    return choice;
}

document::FormatChoice openingChoice(const settings::RecentFormats &recent, const std::string &path,
    const document::PartialChoice &commandLine)
{
    return commandLine.over(rememberedChoice(recent, path));
}

FileLayout rememberedLayout(
    const settings::RecentFormats &recent, const std::string &path, const print::Form &defaultForm)
{
    // What a file without an entry gets. The control and the form are then replaced separately, so
    // a form that cannot be read does not cost the file its carriage control.
    FileLayout layout { print::ControlChoice::Auto, defaultForm };
    const auto entry = recent.find(path);
    if (!entry)
        return layout;
    layout.control = controlChoiceFromName(entry->control).value_or(print::ControlChoice::Auto);
    // "<lines>;<channels>"
    const std::size_t semicolon = entry->form.find(';');
    if (semicolon == std::string::npos)
        return layout;
    const int lines = formLinesOf(std::string_view(entry->form).substr(0, semicolon));
    // Text that is no number arrives here as 0. A length out of range drops the whole form,
    // channels included, since they are parsed against that length.
    if (lines < print::Form::kMinLines || lines > print::Form::kMaxLines)
        return layout;
    if (const auto form = print::parseChannels(entry->form.substr(semicolon + 1), lines))
        layout.form = *form;
    return layout;
}

settings::RecentFormat recentFormat(
    const document::FormatChoice &choice, const FileLayout &layout, const std::string &path)
{
    // The name is stored in small letters, "ASA" as "asa"; controlChoiceFromName ignores case, so
    // it still reads back.
    std::string control(controlChoiceName(layout.control));
    std::transform(control.begin(), control.end(), control.begin(), lowered);
    // The form is written as rememberedLayout splits it, at the first semicolon: a form of 66
    // lines starts "66;" and its channels follow.
    return { document::encodingChoiceKey(choice.encoding),
        document::recordsChoiceKey(choice.records), path, control,
        std::to_string(layout.form.lines) + ';' + print::formatChannels(layout.form) };
}

} // namespace tarnelle::ui
