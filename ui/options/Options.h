#pragma once

#include "document/FormatKeys.h"
#include "print/Bands.h"
#include "print/Form.h"
#include "print/HeadersFooters.h"
#include "print/PrintJob.h"
#include "settings/FontStyles.h"
#include "settings/RecentFormats.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnelle::settings {
class IniFile;
}

namespace tarnelle::ui {

using FitChoice = print::FitChoice;

// How a file's column 1 prints while Use Mainframe Control Codes is on, and the form ASA and
// machine codes print on: chosen for each file in Report Format, and kept with its format.
struct FileLayout
{
    print::ControlChoice control = print::ControlChoice::Auto;
    print::Form form = print::Form::standard();

    bool operator==(const FileLayout &) const = default;
};

// The paper chosen in Print Setup as the settings file keeps it: the paper's name ("A4",
// "200x300mm") and the margins in hundredths of a millimetre, on the page as it stands upright.
struct PaperSetting
{
    std::string name;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const PaperSetting &) const = default;
};

// The outer frame of the main window, in screen pixels.
struct WindowFrame
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowFrame &) const = default;
};

// Everything a print job takes from the user, and what else the settings file keeps: the value
// the main window shows and edits, and the one a print from the command line builds.
struct Options
{
    bool controlCodes = true; // Use Mainframe Control Codes
    bool lineNumbers = false;
    // The form ASA and machine codes print on for a file with no form of its own.
    print::Form defaultForm = print::Form::standard();
    // The open file's own carriage control and form (see rememberedLayout).
    FileLayout fileLayout {};
    print::Bands bands {};
    bool showBandsInView = false;
    FitChoice fit = FitChoice::None;
    print::Orientation orientation = print::Orientation::Portrait;
    // Chosen in this run, by a click or a dialog: Fit Page then keeps to it instead of choosing
    // the orientation the widest line asks for. Never kept between runs.
    bool orientationChosen = false;
    std::string fontName = "Courier New";
    int fontSize = 8; // points
    settings::FontStyle fontStyle {};
    bool fixedPitchOnly = true; // what the font dialog lists
    print::HeadersFooters headersFooters {};
    std::optional<PaperSetting> paper; // none until one was chosen in Print Setup
    WindowFrame frame { 100, 100, 500, 300 };
    // The folder of the file last opened, with its trailing separator; written back empty
    // unless a file was opened in this run.
    std::string pathName;
    settings::RecentFormats recentFormats;

    bool operator==(const Options &) const = default;
};

// What the command line sets for its run alone: the saved options keep what they hold, unless
// the user changes the same thing in the window, which ends the run's choice.
struct PrintOverride
{
    // --control: the Use Mainframe Control Codes option (off, or on with the choice below).
    std::optional<bool> controlCodes;
    std::optional<print::ControlChoice> control;
    // --form: the form's length in lines; its channels stay where they are. These two hold for
    // every file the run opens, over the file's own, until the user sets the same thing in
    // Report Format.
    std::optional<int> formLines;
    // --bands: the tint of the banded paper; its lines stay as set.
    std::optional<print::BandTint> bands {};
    // --fit: Fit Width, Fit Page or neither.
    std::optional<FitChoice> fit {};

    bool empty() const { return !controlCodes && !control && !formLines && !bands && !fit; }
};

// The saved options with the run's choices over them: what prints and what the window shows.
Options withOverride(const Options &saved, const PrintOverride &run);

// Reads every key of the settings file; a missing file or key gives its default, and a value
// that cannot be read gives the default too (see settings/Keys.h).
Options loadOptions(const settings::IniFile &ini);
// Writes every key, in the order of settings::keys::all, and the recent formats last. A font
// style the style table has no name for leaves the file's as it was.
void saveOptions(settings::IniFile &ini, const Options &options);

// The orientation's name: the orientation button's caption and the settings file's value.
std::string_view orientationName(print::Orientation orientation);

// The carriage control's name as the settings file writes it ("Auto", "Basic", "ASA",
// "Machine"), and the choice a name stands for in any letter case ("asa" from the command line
// too); nothing for another text.
std::string_view controlChoiceName(print::ControlChoice choice);
std::optional<print::ControlChoice> controlChoiceFromName(std::string_view name);

// The fit's name as the settings file writes it ("None", "Width", "Page"), and the fit a name
// stands for in any letter case; nothing for another text.
std::string_view fitChoiceName(FitChoice choice);
std::optional<FitChoice> fitChoiceFromName(std::string_view name);

// The format remembered for a file (its path as the program holds it), its carriage control and
// form, and the entry that remembers them; a name the program does not know reads as Auto, and
// a form that is missing or cannot be read as `defaultForm`.
document::FormatChoice rememberedChoice(
    const settings::RecentFormats &recent, const std::string &path);
FileLayout rememberedLayout(
    const settings::RecentFormats &recent, const std::string &path, const print::Form &defaultForm);
// The choice a file is opened with: the one remembered for it, under what the command line
// chose. The window and a print from the command line both open a file so.
document::FormatChoice openingChoice(const settings::RecentFormats &recent, const std::string &path,
    const document::PartialChoice &commandLine = {});
settings::RecentFormat recentFormat(
    const document::FormatChoice &choice, const FileLayout &layout, const std::string &path);

} // namespace tarnelle::ui
