#include "shell/command_line.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace vz {

namespace {
bool ParseMs(std::string_view s, int64_t& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

bool ParseColours(std::string_view choice, ColourChoice& out) {
  if (choice == "truecolor" || choice == "24bit") {
    out = ColourChoice::kTrueColour;
  } else if (choice == "256") {
    out = ColourChoice::k256;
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
};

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
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    auto number = [&](int64_t& out) {
      std::string text;
      return value(text) && ParseMs(text, out);
    };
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
    } else if (const ValueOption* option = FindValueOption(arg)) {
      if (!value(cl.*option->field)) return fail(option->missing);
    } else if (arg == "--idle-ms") {
      if (!number(cl.idle_ms)) return fail("--idle-ms needs a number of milliseconds");
    } else if (arg == "--max-ms") {
      if (!number(cl.max_ms)) return fail("--max-ms needs a number of milliseconds");
    } else if (arg == "--colors" || arg.starts_with("--colors=")) {
      std::string choice;
      if (arg == "--colors") {
        if (!value(choice)) return fail("--colors takes truecolor, 256 or auto");
      } else {
        choice = arg.substr(9);
      }
      if (!ParseColours(choice, cl.colours)) return fail("--colors takes truecolor, 256 or auto");
    } else if (arg == "--issue") {
      if (!value(cl.issue_dir) || cl.issue_dir.empty()) return fail("--issue needs a directory");
    } else if (!arg.starts_with("-") || arg == "-") {
      return fail("unexpected argument '" + std::string(arg) + "'");
    } else {
      return fail("unknown option '" + std::string(arg) + "'");
    }
  }
  if (!cl.type_path.empty() && !cl.pipe_path.empty())
    return fail("--type and --pipe exclude each other");
  if (!cl.record_path.empty() && cl.front_end == FrontEndKind::kWindow)
    return fail("--record records the terminal or a headless run, not the window");
  return cl;
}

bool EnterIssueDirectory(CommandLine& cl, std::string* error) {
  if (cl.issue_dir.empty()) return true;
  std::error_code ec;
  for (std::string* path : {&cl.keys_path, &cl.screen_path, &cl.report_path, &cl.wav_path,
                            &cl.record_path, &cl.export_dir, &cl.type_path, &cl.pipe_path}) {
    if (path->empty()) continue;
    const std::filesystem::path absolute = std::filesystem::absolute(*path, ec);
    if (ec) break;
    *path = absolute.string();
  }
  if (!ec) std::filesystem::current_path(cl.issue_dir, ec);
  if (ec) {
    if (error) *error = "cannot use issue directory " + cl.issue_dir + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace vz
