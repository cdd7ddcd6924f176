/*
 * Turns argv into a CommandLine, refuses options that do not go together, and prepares the paths
 * for the run. ParseCommandLine walks the arguments once, with lambdas that share its index, and
 * tests combinations after the loop. EnterIssueDirectory then edits the same CommandLine in place;
 * it has to run while the process is still in the directory it was started in, because it resolves
 * relative paths before moving away. OutputsApart looks at the files themselves, so its answer for
 * a relative path depends on the current directory. Failures come back as a message in `error`,
 * which may be null.
 */
#include "shell/command_line.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "host/files/resolved_path.h"
#include "host/headless/key_script.h"
#include "issue_folder/issue_folder.h"

namespace vz {

namespace {

bool ParseColours(std::string_view choice, ColourChoice& out) {
  if (choice == "truecolor" || choice == "24bit") {
    out = ColourChoice::kTrueColour;
  } else if (choice == "256") {
    out = ColourChoice::k256;
  } else if (choice == "16") {
    out = ColourChoice::k16;
  } else if (choice == "auto") {
    out = ColourChoice::kAuto;
  } else {
    return false;
  }
  return true;
}

// The options that take a file, a directory or a name, and what each says when it is missing.
struct ValueOption {
  std::string_view name;
  // A pointer to member lets one branch of the parser store the value of any option in the table.
  std::string CommandLine::*field = nullptr;
  const char* missing = "";
};
constexpr ValueOption kValueOptions[] = {
    {"--keys", &CommandLine::keys_path, "--keys needs a script file"},
    {"--screen", &CommandLine::screen_path, "--screen needs a file name"},
    {"--report", &CommandLine::report_path, "--report needs a file name"},
    {"--picture", &CommandLine::picture, "--picture needs a picture name"},
    {"--wav", &CommandLine::wav_path, "--wav needs a file name"},
    {"--record", &CommandLine::record_path, "--record needs a file name"},
    {"--export-pictures", &CommandLine::export_dir, "--export-pictures needs a directory"},
    {"--type", &CommandLine::type_path, "--type needs a file name"},
    {"--pipe", &CommandLine::pipe_path, "--pipe needs a file name"},
    {"--check-issue", &CommandLine::check_issue_dir, "--check-issue needs a directory"},
    {"--export-issue", &CommandLine::export_issue_dir, "--export-issue needs a directory"},
    {"--export-site", &CommandLine::export_site_dir, "--export-site needs a directory"},
    {"--page-dir", &CommandLine::page_dir, "--page-dir needs a directory"},
};

// Whether two paths name one file, now or once it is made: followed through every link, even
// one to a file not made yet, or one file under two hard links. A device takes any number of
// writers.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Two outputs may both go to /dev/null. Testing `a` is enough: if `b` is the same file, it is
  // the same device.
  if (fs::is_character_file(a, ec)) return false;
  const ResolvedPath place_a = ResolvePath(a);
  const ResolvedPath place_b = ResolvePath(b);
  // Comparing resolved paths catches two names for a file that does not exist yet, which
  // fs::equivalent cannot do; fs::equivalent below catches hard links, whose paths differ. An
  // error there counts as different files.
  if (!place_a.error && !place_b.error && place_a.path == place_b.path) return true;
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::string KeyScriptFrom(const std::string& named, const std::string& issue_dir) {
  namespace fs = std::filesystem;
  const fs::path script(named);
  const fs::path in_issue = fs::path(issue_dir) / script;
  std::error_code ec;
  // An empty name must return here: joined to issue_dir it would give the folder itself, which
  // exists, and a run without --keys would gain a script. symlink_status does not follow a link at
  // the end, so even a dangling link counts as being there.
  if (script.empty() || script.is_absolute() || fs::exists(fs::symlink_status(script, ec)) ||
      !fs::exists(fs::symlink_status(in_issue, ec))) {
    return named;
  }
  return in_issue.string();
}

namespace {

// The door's idle limit from the next argument; false when it is none or out of bounds.
template <typename Value>
bool ReadIdleMinutes(Value&& value, int& minutes) {
  std::string text;
  // At most four digits reach std::stoi, so it can neither throw nor overflow. "1440" is accepted,
  // "1441" passes here but fails the bound below, and "-5" and "00010" are refused here.
  if (!value(text) || text.empty() || text.size() > 4 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  minutes = std::stoi(text);
  return minutes <= kMostIdleMinutes;
}

const ValueOption* FindValueOption(std::string_view arg) {
  for (const ValueOption& option : kValueOptions) {
    if (option.name == arg) return &option;
  }
  return nullptr;
}
}  // namespace

std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string* error) {
  CommandLine cl;
  auto fail = [&](const std::string& message) -> std::optional<CommandLine> {
    if (error) *error = message;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument whatever it looks like: in "--screen --wav" the file name is
    // "--wav". Advancing the shared `i` keeps the loop from reading the value again as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    // A number of milliseconds; the error to give when it is none, or nothing.
    auto milliseconds = [&](int64_t& out) -> std::optional<std::string> {
      std::string text;
      const MsReading reading = value(text) ? ReadMilliseconds(text, out) : MsReading::kNotANumber;
      if (reading == MsReading::kRead) return std::nullopt;
      if (reading == MsReading::kTooLong)
        return std::string(arg) + " takes at most " + std::to_string(kLongestMs) + " ms";
      return std::string(arg) + " needs a number of milliseconds";
    };
    // Returns at once, so later arguments are not looked at and the combination checks after the
    // loop are skipped.
    if (arg == "--help" || arg == "-h") {
      cl.help = true;
      return cl;
    } else if (arg == "--version") {
      cl.version = true;
      return cl;
    } else if (arg == "--headless") {
      cl.front_end = FrontEndKind::kHeadless;
    } else if (arg == "--window") {
      cl.front_end = FrontEndKind::kWindow;
    } else if (arg == "--door") {
      cl.front_end = FrontEndKind::kDoor;
    } else if (arg == "--door32") {
      if (!value(cl.door32_path) || cl.door32_path.empty()) {
        return fail("--door32 needs the path of a DOOR32.SYS drop file");
      }
      cl.front_end = FrontEndKind::kDoor;
    } else if (arg == "--idle-minutes") {
      if (!ReadIdleMinutes(value, cl.idle_minutes)) {
        return fail("--idle-minutes takes 0 (no limit) or 1 to " +
                    std::to_string(kMostIdleMinutes) + " minutes");
      }
    } else if (const ValueOption* option = FindValueOption(arg)) {
      // Only a missing argument fails here; an empty one is stored and then reads as if the option
      // had not been given.
      if (!value(cl.*option->field)) return fail(option->missing);
    } else if (arg == "--idle-ms" || arg == "--max-ms") {
      if (auto bad = milliseconds(arg == "--idle-ms" ? cl.idle_ms : cl.max_ms)) return fail(*bad);
    } else if (arg == "--colors" || arg.starts_with("--colors=")) {
      std::string choice;
      if (arg == "--colors") {
        if (!value(choice)) return fail("--colors takes truecolor, 256, 16 or auto");
      } else {
        // Nine is the length of "--colors=", so "--colors=256" leaves "256"; a bare "--colors="
        // leaves an empty word, which ParseColours refuses.
        choice = arg.substr(9);
      }
      if (!ParseColours(choice, cl.colours))
        return fail("--colors takes truecolor, 256, 16 or auto");
    } else if (arg == "--convert-picture") {
      // The || runs left to right, so the first argument becomes the input and the second the
      // output.
      if (!value(cl.convert_from) || !value(cl.convert_to) || cl.convert_from.empty() ||
          cl.convert_to.empty()) {
        return fail("--convert-picture needs a picture to read and a file to write");
      }
    } else if (arg == "--shelf") {
      if (!value(cl.shelf_dir) || cl.shelf_dir.empty()) return fail("--shelf needs a directory");
    } else if (arg == "--issue") {
      if (!value(cl.issue_dir) || cl.issue_dir.empty()) return fail("--issue needs a directory");
    } else if (!arg.starts_with("-") || arg == "-") {
      return fail("unexpected argument '" + std::string(arg) + "'");
    } else {
      return fail("unknown option '" + std::string(arg) + "'");
    }
  }
  // These checks wait until every argument has been read, so the order of options does not matter:
  // "--shelf DIR --door" is as good as "--door --shelf DIR". Where several front ends are named,
  // the last one counts.
  if (!cl.type_path.empty() && !cl.pipe_path.empty())
    return fail("--type and --pipe exclude each other");
  if (!cl.record_path.empty() && cl.front_end == FrontEndKind::kWindow)
    return fail("--record records the terminal or a headless run, not the window");
  if (!cl.shelf_dir.empty() && (cl.front_end != FrontEndKind::kDoor || !cl.issue_dir.empty()))
    return fail("--shelf is for the door (--door or --door32), in place of --issue");
  if (cl.front_end == FrontEndKind::kDoor) {
    if (!cl.type_path.empty() || !cl.pipe_path.empty() || !cl.keys_path.empty() ||
        !cl.record_path.empty()) {
      return fail("the door shows its caller the magazine: no --type, --pipe, --keys or --record");
    }
  }
  return cl;
}

std::string IssueFolderNamed(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path named(path);
  std::error_code ec;
  // Both tests are needed: a folder that happens to be called issue.toml is no regular file and is
  // kept as the issue folder itself.
  if (named.filename() != kIssueToml || !fs::is_regular_file(named, ec)) return path;
  return named.has_parent_path() ? named.parent_path().string() : ".";
}

bool EnterIssueDirectory(CommandLine& cl, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  cl.start_dir = fs::current_path(ec).string();
  if (cl.issue_dir.empty()) return true;
  cl.issue_dir = IssueFolderNamed(cl.issue_dir);
  // Must follow IssueFolderNamed, since the script is looked for inside the folder, and come
  // before the loop, which would make the name absolute and so end the search in the issue
  // directory.
  cl.keys_path = KeyScriptFrom(cl.keys_path, cl.issue_dir);
  for (std::string* path :
       {&cl.keys_path, &cl.screen_path, &cl.report_path, &cl.wav_path, &cl.record_path,
        &cl.export_dir, &cl.type_path, &cl.pipe_path, &cl.export_issue_dir, &cl.door32_path,
        &cl.export_site_dir, &cl.page_dir}) {
    if (path->empty()) continue;
    const fs::path absolute = fs::absolute(*path, ec);
    // Leaves `ec` set, so the change of directory below is skipped and the failure is reported
    // there.
    if (ec) break;
    *path = absolute.string();
  }
  if (!ec) fs::current_path(cl.issue_dir, ec);
  if (ec) {
    if (error) *error = "cannot use issue directory " + cl.issue_dir + ": " + ec.message();
    return false;
  }
  return true;
}

bool OutputsApart(const CommandLine& cl, std::string* error) {
  const struct {
    const char* option;
    const std::string* path;
  } outputs[] = {{"--screen", &cl.screen_path},
                 {"--report", &cl.report_path},
                 {"--wav", &cl.wav_path},
                 {"--record", &cl.record_path}};
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    // Starting at i + 1 compares each pair once and never a file with itself.
    for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
      const std::string& first = *outputs[i].path;
      const std::string& second = *outputs[j].path;
      if (first.empty() || second.empty() || !SameFile(first, second)) continue;
      if (error) {
        *error =
            std::string(outputs[i].option) + " and " + outputs[j].option + " both write " + second;
      }
      return false;
    }
  }
  if (!cl.convert_from.empty() && SameFile(cl.convert_from, cl.convert_to)) {
    if (error) *error = "--convert-picture would write over its input " + cl.convert_from;
    return false;
  }
  return true;
}

}  // namespace vz
