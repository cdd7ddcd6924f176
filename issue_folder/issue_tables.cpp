/*
 * Converts an issue's tables between views and owned data. DataOf copies what an Issue points at
 * into strings and vectors; HeldIssue goes the other way, keeping such data and building an Issue
 * whose views point back into it. The view tables number menu items and sections from 1, the owned
 * ones from 0, so both directions shift the index by one.
 */
#include "issue_folder/issue_tables.h"

#include <utility>

namespace vz {

Text FullWidthForm(const SectionItem& item) {
  return Text(item.spaces_before, ' ') + Text(item.title) + Text(item.spaces_after, ' ');
}

// The colour stays set after the trailing spaces, so whatever is written next must choose its own.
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
  for (int n = 0; n < kMenuItems; ++n) {
    data.bars[n] = std::string(issue.menu_texts[static_cast<std::size_t>(n + 1)]);
    // With five items, n = 0 has its bar at index 1 and its marquee at index 6.
    data.marquees[n] = std::string(issue.menu_texts[static_cast<std::size_t>(n + 1 + kMenuItems)]);
  }
  for (int s = 0; s < kSections; ++s) {
    for (const SectionItem& item : issue.sections[static_cast<std::size_t>(s + 1)]) {
      data.sections[s].push_back({item.row, item.column, std::string(item.title),
                                  item.spaces_before, item.spaces_after, item.highlight_after,
                                  item.action, item.first_line, item.last_line});
    }
  }
  for (std::string_view line : issue.credit_lines) data.credits.emplace_back(line);
  for (std::size_t i = 0; i < kIssuePictures; ++i) {
    // All seven picture pointers must be set before this call.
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
  issue_.menu_texts[0] = "";
  for (int n = 0; n < kMenuItems; ++n) {
    issue_.menu_texts[static_cast<std::size_t>(n + 1)] = data_.bars[n];
    issue_.menu_texts[static_cast<std::size_t>(n + 1 + kMenuItems)] = data_.marquees[n];
  }
  for (int s = 0; s < kSections; ++s) {
    std::vector<SectionItem>& items = items_[static_cast<std::size_t>(s + 1)];
    for (const IssueData::Entry& e : data_.sections[s]) {
      // The title becomes a view of the string in data_, so data_ must not change from here on.
      items.push_back({e.row, e.column, e.title, e.spaces_before, e.spaces_after, e.highlight_after,
                       e.action, e.first_line, e.last_line});
    }
    // The span is taken once the vector is full; a push_back after it could move the entries away.
    issue_.sections[static_cast<std::size_t>(s + 1)] = items;
  }
  for (const std::string& line : data_.credits) credit_lines_.push_back(line);
  issue_.credit_lines = credit_lines_;
  for (std::size_t i = 0; i < kIssuePictures; ++i) {
    const IssueData::Picture& p = data_.pictures[i];
    // The cells are borrowed from data_, and their length must fit 16 bits.
    images_[i] = ScreenImage{80, p.rows, static_cast<uint16_t>(p.cells.size()), p.cells.data()};
    issue_.pictures[i] = &images_[i];
  }
  for (std::size_t i = 0; i < kIssuePictures; ++i) {
    const IssueData::Picture& p = data_.pictures[i];
    issue_.picture_credits[i] = {kPictureFiles[i], p.title, p.author, p.group, p.date};
  }
  issue_.files = &files_;
}

}  // namespace vz
