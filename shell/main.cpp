// vortzine: the program's entry. Picks a front end, runs the magazine, cleans up.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "display/screen_images.h"
#include "host/files/whole_file.h"
#include "host/headless/headless.h"
#include "host/line/remote_line.h"
#include "machine/exit_status.h"
#include "machine/machine.h"
#include "shell/command_line.h"
#include "shell/convert_picture.h"
#include "shell/error_line.h"
#include "shell/export_site.h"
#include "shell/help_text.h"
#include "shell/issue_directory.h"
#include "shell/program.h"
#include "shell/run_door.h"
#include "shell/run_headless.h"
#include "shell/run_terminal.h"
#include "shell/run_window.h"
#include "shell/screen_files.h"
#include "shell/shelf_folders.h"
#include "shell/viewer.h"

namespace {

using vz::Failed;

// --help and --version go to standard output; a failed write is an error, as in GNU programs.
int PrintText(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    return Failed("write error");
  }
  return vz::kExitNormal;
}

// Shows one of the issue's pictures as the magazine would (50-line mode for the tall ones,
// cursor hidden) and writes the screen out, without running the magazine.
int ShowPicture(const vz::CommandLine& cl, const vz::Issue& issue) {
  const vz::ScreenImage* image = issue.PictureNamed(cl.picture);
  if (!image) {
    std::string names;
    for (std::string_view name : vz::PictureNames())
      names += (names.empty() ? "" : ", ") + std::string(name);
    return Failed("no picture '" + cl.picture + "' (" + names + ")");
  }
  vz::HeadlessFrontEnd front_end(vz::HeadlessOptions{});
  vz::Machine pc(front_end, vz::MachineOptions{vz::ClockKind::kVirtual, true});
  if (image->rows == 50) pc.SetTextMode(3 + 256);
  pc.HideCursor();
  vz::ShowImage(pc, *image);
  std::string error;
  if (!cl.screen_path.empty() && !vz::WriteScreenFile(cl.screen_path, pc.SnapshotFrame(), &error))
    return Failed(error);
  return vz::kExitNormal;
}

// The --keys script, or an empty one; a script that cannot be read is a one-line error.
bool LoadKeyScript(const vz::CommandLine& cl, vz::KeyScript& script) {
  if (cl.keys_path.empty()) return true;
  std::string error;
  auto parsed = vz::LoadKeyScript(cl.keys_path, &error);
  if (!parsed) {
    Failed(error);
    return false;
  }
  script = std::move(*parsed);
  return true;
}

// The program from its command line to its exit code.
int Run(int argc, char** argv) {
  std::string error;
  auto cl = vz::ParseCommandLine(argc, argv, &error);
  if (!cl) {
    vz::PrintErrorLine(error);
    std::fputs("Try 'vortzine --help' for more information.\n", stderr);
    return vz::kExitBadInput;
  }
  if (cl->help) return PrintText(vz::HelpText(vz::IssueOneDirectory().string()));
  if (cl->version) return PrintText(vz::VersionText());
  if (!cl->check_issue_dir.empty()) return vz::CheckIssue(cl->check_issue_dir);
  if (!cl->convert_from.empty()) return vz::ConvertPictureFile(*cl);
  // The door's drop file and its caller's line are checked before the program opens anything
  // of its own.
  std::optional<vz::CallersLine> door;
  if (cl->front_end == vz::FrontEndKind::kDoor) {
    door = vz::TakeCallersLine(*cl, &error);
    if (!door) return Failed(error);
  }
  // Remote mode's line is taken before the program opens anything of its own, so that fd:N
  // can only be a descriptor it was given; it goes last, after the terminal has been given back.
  std::unique_ptr<vz::RemoteLineDriver> line;
  if (const auto setting = vz::RemoteLineSetting()) {
    line = vz::OpenRemoteLine(
        *setting,
        vz::LineOptions{vz::kStuckCallerMs, cl->front_end == vz::FrontEndKind::kTerminal});
  }
  if (door && !cl->shelf_dir.empty()) {
    const std::optional<std::vector<vz::ShelfIssue>> shelf = vz::ReadShelf(cl->shelf_dir, &error);
    if (!shelf) return Failed(error);
    return vz::RunDoor(*door, *shelf, line.get());
  }
  // Where part of an issue is, the magazine says what it misses and ends as it always has (with
  // 0); this line follows, once the terminal is given back.
  const vz::StartingIssue start = vz::LookForIssue(*cl);
  const auto ended = [&](int status) {
    if (status == vz::kExitNormal && !start.after_run.empty() && cl->type_path.empty() &&
        cl->pipe_path.empty())
      vz::PrintErrorLine(start.after_run);
    return status;
  };
  if (!vz::EnterIssueDirectory(*cl, &error) || !vz::OutputsApart(*cl, &error)) return Failed(error);
  // A faulty issue never starts: its faults are printed as --check-issue prints them.
  vz::ChosenIssue chosen;
  std::vector<std::string> faults;
  if (!vz::ChooseIssue(start.dir, cl->issue_dir.empty() ? start.dir.string() : cl->issue_dir,
                       chosen, faults)) {
    for (const std::string& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
    return vz::kExitBadInput;
  }
  const vz::Issue& issue = chosen.issue();
  if (door) return ended(vz::RunDoor(*door, issue, line.get()));
  if (!cl->picture.empty()) return ShowPicture(*cl, issue);  // always headless
  if (!cl->export_dir.empty()) {
    if (vz::ExportPictures(issue.pictures, issue.picture_credits, cl->export_dir, &error))
      return vz::kExitNormal;
    return Failed(error);
  }
  if (!cl->export_site_dir.empty()) {
    const vz::SiteSource source{chosen.name, start.dir.string(), cl->page_dir};
    if (vz::ExportSite(issue, source, cl->export_site_dir, &error)) return vz::kExitNormal;
    return Failed(error);
  }
  if (!cl->export_issue_dir.empty()) {
    if (vz::ExportIssue(issue, chosen.name, cl->export_issue_dir, &error)) return vz::kExitNormal;
    return Failed(error);
  }
  vz::Show show;
  if (!cl->type_path.empty() || !cl->pipe_path.empty()) {
    const bool ansi = !cl->type_path.empty();
    const std::string& path = ansi ? cl->type_path : cl->pipe_path;
    if (!vz::ReadWholeFile(path, show.bytes)) {
      return Failed("cannot read " + path);
    }
    show.viewer = ansi ? vz::ViewerPath::kAnsi : vz::ViewerPath::kPipe;
  }
  vz::KeyScript script;
  if (!LoadKeyScript(*cl, script)) return vz::kExitBadInput;
  if (cl->front_end == vz::FrontEndKind::kHeadless)
    return ended(vz::RunHeadless(*cl, show, script, issue, line.get()));
  if (cl->front_end == vz::FrontEndKind::kWindow)
    return ended(vz::RunWindow(*cl, show, script, issue, line.get()));
  return ended(vz::RunTerminal(*cl, show, script, issue, line.get()));
}

}  // namespace

// What nobody below expected still ends the program with a one-line message and an exit code,
// once the front ends have given the terminal or the window back on the way up.
int main(int argc, char** argv) {
  // Past the file-size limit (ulimit -f) a write fails with an error each output reports, where
  // the signal would end the program on the spot, the terminal still raw.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    vz::PrintErrorLine(e.what());
  } catch (...) {
    vz::PrintErrorLine("unexpected failure");
  }
  return vz::kExitCannotRun;
}
