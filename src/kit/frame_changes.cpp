// What changed between two frames, for a backend that uploads only that.
// A window of software presents (no GPU) spends most of an idle frame moving
// pixels that did not change; comparing rows costs a fraction of that, and
// an unchanged frame is then neither uploaded nor presented.
//
// Rows are compared whole (memcmp); a changed row is then scanned from both
// ends for its first and last changed pixel. Runs of changed rows less than
// kJoinGap rows apart share one rectangle, so that a typed line or a moving
// sprite gives one upload rather than one per row.
#include <algorithm>
#include <cstring>

#include "kit/kit_internal.h"

namespace quor::kit {
namespace {

constexpr int kJoinGap = 8;

struct RowSpan {
  int first = 0, end = 0;  // changed columns first..end-1
};

const std::uint32_t* row_of(const Image& image, int y) {
  return image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
}

bool row_changed(const Image& shown, const Image& frame, int y) {
  return std::memcmp(row_of(shown, y), row_of(frame, y), static_cast<std::size_t>(frame.width) * 4) != 0;
}

RowSpan changed_span(const Image& shown, const Image& frame, int y) {
  const std::uint32_t* old_row = row_of(shown, y);
  const std::uint32_t* new_row = row_of(frame, y);
  RowSpan span{0, frame.width};
  while (span.first < span.end && old_row[span.first] == new_row[span.first]) ++span.first;
  while (span.end > span.first && old_row[span.end - 1] == new_row[span.end - 1]) --span.end;
  return span;
}

bool same_shape(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && !a.indexed && !b.indexed &&
         a.pixels.size() == b.pixels.size() &&
         a.pixels.size() == static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height);
}

void copy_area(Image& shown, const Image& frame, const PixelRect& area) {
  for (int y = area.y; y < area.y + area.height; ++y) {
    std::uint32_t* to = shown.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width);
    std::memcpy(to + area.x, row_of(frame, y) + area.x, static_cast<std::size_t>(area.width) * 4);
  }
}

}  // namespace

FrameChanges take_frame_changes(Image& shown, const Image& frame) {
  FrameChanges changes;
  if (!same_shape(shown, frame)) {
    shown = frame;
    return changes;  // whole
  }
  changes.whole = false;
  PixelRect open;        // the rectangle being gathered
  int last_changed = -1;  // its last changed row
  auto close = [&] {
    if (last_changed < 0) return;
    open.height = last_changed + 1 - open.y;
    changes.rects.push_back(open);
    last_changed = -1;
  };
  for (int y = 0; y < frame.height; ++y) {
    if (!row_changed(shown, frame, y)) continue;
    RowSpan span = changed_span(shown, frame, y);
    if (last_changed >= 0 && y - last_changed <= kJoinGap) {
      int end = std::max(open.x + open.width, span.end);
      open.x = std::min(open.x, span.first);
      open.width = end - open.x;
    } else {
      close();
      open = PixelRect{span.first, y, span.end - span.first, 0};
    }
    last_changed = y;
  }
  close();
  for (const PixelRect& area : changes.rects) copy_area(shown, frame, area);
  return changes;
}

}  // namespace quor::kit
