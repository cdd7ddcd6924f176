/*
 * Converts an issue between owned tables (IssueData) and the views the shell reads (Issue). DataOf
 * copies the views out into strings and vectors. HeldIssue goes the other way: it takes the data
 * over, then points an Issue at its own members, so those views last only as long as it does. Both
 * shift the numbering by one, since an Issue counts bars, marquees and sections from 1.
 */
#include "issue_folder/issue_tables.h"

#include <algorithm>
#include <utility>

namespace vz {

// With LayOutTitle's rule, a 20-character title gets 20 spaces before and 21 after, 61 cells in
// all.
Text FullWidthForm(const SectionItem& item) {
  return Text(item.spaces_before, ' ') + Text(item.title) + Text(item.spaces_after, ' ');
}

// No reset follows the text, so the colour stays on. The same 20-character title gets 19 spaces
// after, ending the highlight at 59 cells.
Text HighlightedForm(const SectionItem& item) {
  return Text("\x1b[0;1;36;46m") + Text(item.spaces_before, ' ') + Text(item.title) +
         Text(item.highlight_after, ' ');
}

const ScreenImage* Issue::PictureNamed(std::string_view name) const {
  for (std::size_t i = 0; i < kPictureNames.size(); ++i) {
    if (kPictureNames[i] == name) return pictures[i];
  }
  return nullptr;
}

IssueData DataOf(const Issue& issue) {
  IssueData data;
  // Runs through Exit, which has a bar and a marquee but no section: 3 sections give 4 of each.
  for (int n = 1; n <= issue.exit_item(); ++n) {
    data.bars.emplace_back(issue.bars[static_cast<std::size_t>(n)]);
    data.marquees.emplace_back(issue.marquees[static_cast<std::size_t>(n)]);
  }
  for (int s = 1; s <= issue.section_count; ++s) {
    std::vector<IssueData::Entry>& entries = data.sections.emplace_back();
    for (const SectionItem& item : issue.sections[static_cast<std::size_t>(s)]) {
      entries.push_back({item.row, item.column, std::string(item.title), item.spaces_before,
                         item.spaces_after, item.highlight_after, item.action, item.first_line,
                         item.last_line});
    }
  }
  for (std::string_view line : issue.credit_lines) data.credits.emplace_back(line);
  for (std::size_t i = 0; i < kIssuePictures; ++i) {
    // Every picture must be set, as none is tested for null.
    const ScreenImage& image = *issue.pictures[i];
    const PictureCredits& credits = issue.picture_credits[i];
    data.pictures[i] = {image.rows,
                        std::vector<uint8_t>(image.cells, image.cells + image.length),
                        std::string(credits.title),
                        std::string(credits.author),
                        std::string(credits.group),
                        std::string(credits.date)};
  }
  return data;
}

HeldIssue::HeldIssue(IssueData data, DataFiles files)
    : data_(std::move(data)), files_(std::move(files)) {
  // Tables WhatIsWrongWith passes hold 1 to kMaxSections sections and a bar and a marquee for
  // each item; nothing here reads past what they hold whatever they are.
  issue_.section_count =
      static_cast<int>(std::min<std::size_t>(data_.sections.size(), kMaxSections));
  for (std::size_t n = 0; n < data_.bars.size() && n < kMaxMenuItems; ++n) {
    issue_.bars[n + 1] = data_.bars[n];
  }
  for (std::size_t n = 0; n < data_.marquees.size() && n < kMaxMenuItems; ++n) {
    issue_.marquees[n + 1] = data_.marquees[n];
  }
  for (int s = 1; s <= issue_.section_count; ++s) {
    std::vector<SectionItem>& items = items_[static_cast<std::size_t>(s)];
    for (const IssueData::Entry& e : data_.sections[static_cast<std::size_t>(s - 1)]) {
      items.push_back({e.row, e.column, e.title, e.spaces_before, e.spaces_after, e.highlight_after,
                       e.action, e.first_line, e.last_line});
    }
    // The span is taken once the vector is full, because a push_back could move the items.
    issue_.sections[static_cast<std::size_t>(s)] = items;
  }
  for (const std::string& line : data_.credits) credit_lines_.push_back(line);
  issue_.credit_lines = credit_lines_;
  for (std::size_t i = 0; i < kIssuePictures; ++i) {
    const IssueData::Picture& p = data_.pictures[i];
    images_[i] = ScreenImage{80, p.rows, static_cast<uint16_t>(p.cells.size()), p.cells.data()};
    issue_.pictures[i] = &images_[i];
  }
  for (std::size_t i = 0; i < kIssuePictures; ++i) {
    const IssueData::Picture& p = data_.pictures[i];
    // The file name comes from the fixed table; IssueData does not carry it.
    issue_.picture_credits[i] = {kPictureFiles[i], p.title, p.author, p.group, p.date};
  }
  issue_.files = &files_;
}

}  // namespace vz
