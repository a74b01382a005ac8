// Encoding of picture entries.
//
// The LZ coder parses optimally: a forward pass computes, for every position,
// the cheapest way (in bits, the flag bit included) to code everything before
// it, from literals, literal runs and every match length the finder offers;
// walking back from the end gives the item sequence. A match of
// kNiceLength or more is taken at once and ends the pass there, which keeps
// flat areas linear in time.
#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <limits>

#include "resources/picture.h"
#include "resources/picture_stages.h"

namespace quor {

namespace {

constexpr std::size_t kShortMaxDistance = 32;
constexpr std::size_t kMediumMaxDistance = 1024;
constexpr std::size_t kLongMaxDistance = 16384;
constexpr std::size_t kMaxMatch = 4096;
constexpr std::size_t kNiceLength = 256;
constexpr int kChainDepth = 256;
constexpr int kHashBits = 17;

// Costs in bits; every item also takes one flag bit.
constexpr std::uint32_t kLiteralBits = 9;
constexpr std::uint32_t kShortBits = 9;
constexpr std::uint32_t kMediumBits = 17;
constexpr std::uint32_t kLongBits = 25;
constexpr std::uint32_t run_bits(std::size_t length) { return 9 + 8 * static_cast<std::uint32_t>(length); }
constexpr std::size_t kMinRun = 9;
constexpr std::size_t kMaxRun = 40;

std::uint32_t load_u32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::size_t common_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t k = 0;
  while (k + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x != y) return k + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
    k += 8;
  }
  while (k < limit && a[k] == b[k]) ++k;
  return k;
}

std::uint32_t match_bits(std::size_t distance, std::size_t length) {
  if (distance <= kShortMaxDistance && length <= 4) return kShortBits;
  if (distance <= kMediumMaxDistance && length <= 18) return kMediumBits;
  return kLongBits;
}

struct Match {
  std::uint32_t length;
  std::uint32_t distance;
};

// Hash chains over 3-byte prefixes, plus a direct look at the 32 nearest
// positions for the 2-byte short matches that the hash cannot see.
struct MatchFinder {
  std::span<const std::uint8_t> data;
  // Chains are kept for the last kWindow positions only, in a ring.
  static constexpr std::size_t kWindow = 32768;
  std::vector<std::int64_t> head = std::vector<std::int64_t>(std::size_t{1} << kHashBits, -1);
  std::vector<std::int64_t> previous = std::vector<std::int64_t>(kWindow, -1);

  explicit MatchFinder(std::span<const std::uint8_t> bytes) : data(bytes) {}

  std::uint32_t hash(std::size_t i) const {
    const std::uint32_t v = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  void insert(std::size_t i) {
    if (i + 3 > data.size()) return;
    const std::uint32_t h = hash(i);
    previous[i % kWindow] = head[h];
    head[h] = static_cast<std::int64_t>(i);
  }

  // Longest 2-4 byte match within the short distances.
  std::size_t short_length(std::size_t i) const {
    const std::size_t limit = std::min<std::size_t>(4, data.size() - i);
    if (limit < 2) return 0;
    const std::size_t reach = std::min(i, kShortMaxDistance);
    std::size_t best = 0;
    if (limit == 4) {
      const std::uint32_t here = load_u32(&data[i]);
      for (std::size_t d = 1; d <= reach; ++d) {
        const std::uint32_t diff = here ^ load_u32(&data[i - d]);
        const std::size_t length = diff ? static_cast<std::size_t>(std::countr_zero(diff)) / 8 : 4;
        if (length > best && (best = length) == 4) break;
      }
    } else {
      for (std::size_t d = 1; d <= reach; ++d)
        best = std::max(best, common_length(&data[i], &data[i - d], limit));
    }
    return best >= 2 ? best : 0;
  }

  // Matches of 3 bytes or more, nearest first, each longer than the one
  // before (a farther match is only worth it when it is longer).
  std::size_t find(std::size_t i, Match* out, std::size_t capacity) const {
    const std::size_t limit = std::min(kMaxMatch, data.size() - i);
    if (limit < 3) return 0;
    std::size_t count = 0;
    std::size_t best = 2;
    std::int64_t candidate = head[hash(i)];
    for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
      const std::size_t distance = i - static_cast<std::size_t>(candidate);
      if (distance > kLongMaxDistance) break;
      const std::uint8_t* here = &data[i];
      const std::uint8_t* there = &data[static_cast<std::size_t>(candidate)];
      if (there[best] == here[best]) {
        const std::size_t length = common_length(here, there, limit);
        if (length > best) {
          best = length;
          if (count < capacity) out[count++] = {static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(distance)};
          else out[count - 1] = {static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(distance)};
          if (length >= kNiceLength || length == limit) break;
        }
      }
      candidate = previous[static_cast<std::size_t>(candidate) % kWindow];
    }
    return count;
  }
};

struct LzWriter {
  std::vector<std::uint8_t> bytes;
  LzTokenCounts counts;
  std::size_t flag_position = 0;
  int items_in_group = 8;

  void begin_item(bool token) {
    if (items_in_group == 8) {
      flag_position = bytes.size();
      bytes.push_back(0);
      items_in_group = 0;
    }
    if (token) bytes[flag_position] |= static_cast<std::uint8_t>(0x80 >> items_in_group);
    ++items_in_group;
  }

  void literal(std::uint8_t b) {
    begin_item(false);
    bytes.push_back(b);
    ++counts.literals;
  }

  void run(const std::uint8_t* p, std::size_t length) {
    begin_item(true);
    bytes.push_back(static_cast<std::uint8_t>(((length - kMinRun) << 2) | 3));
    bytes.insert(bytes.end(), p, p + length);
    ++counts.literal_runs;
  }

  void match(std::size_t distance, std::size_t length) {
    begin_item(true);
    const std::size_t d = distance - 1;
    if (distance <= kShortMaxDistance && length >= 2 && length <= 4) {
      bytes.push_back(static_cast<std::uint8_t>((d << 2) | (length - 2)));
      ++counts.short_matches;
    } else if (distance <= kMediumMaxDistance && length >= 3 && length <= 18) {
      bytes.push_back(static_cast<std::uint8_t>(0x80 | (d >> 4)));
      bytes.push_back(static_cast<std::uint8_t>(((d & 15) << 4) | (length - 3)));
      ++counts.medium_matches;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(0xC0 | (d >> 8)));
      bytes.push_back(static_cast<std::uint8_t>(d & 0xFF));
      std::uint8_t z;
      switch (length) {
        case 4096: z = 0xFF, ++counts.long_4096; break;
        case 1024: z = 0xFE, ++counts.long_1024; break;
        case 256: z = 0xFD, ++counts.long_256; break;
        default: z = static_cast<std::uint8_t>(length - 3), ++counts.long_matches; break;
      }
      bytes.push_back(z);
    }
  }
};

// The length to code for a long match found at `i`: the longest codable
// length it covers, or, when the match runs to the end of the data, the
// shortest codable length that covers it (the decoder drops what passes the
// end).
std::size_t forced_length(std::size_t found, bool reaches_end) {
  if (reaches_end && found <= 4096) {
    if (found <= 255) return found;
    return found <= 256 ? 256 : found <= 1024 ? 1024 : 4096;
  }
  return found >= 4096 ? 4096 : found >= 1024 ? 1024 : found >= 256 ? 256 : found;
}

// Positions inside one pass are counted from its start; a pass covers at most
// kPassLength bytes so that its tables stay small and its costs cannot overflow.
constexpr std::size_t kPassLength = std::size_t{1} << 20;

class Parser {
 public:
  Parser(std::span<const std::uint8_t> data, LzWriter& writer) : data_(data), writer_(writer), finder_(data) {
    const std::size_t table = std::min(data.size(), kPassLength) + kMaxMatch + 1;
    cost_.resize(table);
    item_length_.resize(table);
    item_distance_.resize(table);
  }

  // Parses from `start` up to the end of the data, the end of the pass or a
  // long match, writes the items and returns where the next pass starts.
  std::size_t parse_from(std::size_t start) {
    start_ = start;
    const std::size_t end = std::min(data_.size(), start + kPassLength);
    cost_[0] = 0;
    frontier_ = 0;
    runs_.clear();
    Match matches[24];
    for (std::size_t j = start;; ++j) {
      if (j > start) pull_run(j);
      if (j == end) {
        emit_path(end);
        return end;
      }
      const std::size_t found = finder_.find(j, matches, std::size(matches));
      if (found > 0 && matches[found - 1].length >= kNiceLength) {
        const Match& m = matches[found - 1];
        const std::size_t rest = data_.size() - j;
        const std::size_t coded = forced_length(m.length, m.length == rest);
        emit_path(j);
        writer_.match(m.distance, coded);
        const std::size_t next = j + std::min<std::size_t>(coded, m.length);
        for (std::size_t k = j; k < next; ++k) finder_.insert(k);
        return next;
      }
      relax(j, j + 1, kLiteralBits, 1, 0);
      const std::size_t short_length = finder_.short_length(j);
      for (std::size_t length = 2; length <= short_length; ++length) relax(j, j + length, kShortBits, length, 1);
      relax_matches(j, matches, found);
      finder_.insert(j);
    }
  }

 private:
  static constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

  // `distance` 0 marks literals and literal runs. Short matches found by the
  // direct look carry distance 1; their exact distance is found when the
  // path is written.
  void relax(std::size_t from, std::size_t to, std::uint32_t bits, std::size_t length, std::size_t distance) {
    const std::size_t f = from - start_;
    const std::size_t t = to - start_;
    while (frontier_ < t) cost_[++frontier_] = kUnreached;
    const std::uint32_t total = cost_[f] + bits;
    if (total < cost_[t]) {
      cost_[t] = total;
      item_length_[t] = static_cast<std::uint16_t>(length);
      item_distance_[t] = static_cast<std::uint16_t>(distance);
    }
  }

  void relax_matches(std::size_t j, const Match* matches, std::size_t found) {
    std::size_t shorter = 2;
    for (std::size_t c = 0; c < found; ++c) {
      const std::size_t distance = matches[c].distance;
      const std::size_t longest = matches[c].length;
      // Every length up to 40 is tried; beyond that only the longest few,
      // since all long-token lengths cost the same.
      for (std::size_t length = shorter + 1; length <= longest; ++length) {
        if (length > 40 && length + 8 < longest) length = longest - 8;
        relax(j, j + length, match_bits(distance, length), length, distance);
      }
      shorter = longest;
    }
  }

  // A literal run of 9-40 bytes ending at `j`: the best start is the one with
  // the smallest cost - 8 * position in the window, kept in a monotone queue.
  void pull_run(std::size_t j) {
    const std::size_t r = j - start_;
    auto key = [&](std::size_t i) { return std::int64_t{cost_[i]} - 8 * static_cast<std::int64_t>(i); };
    if (r >= kMinRun) {
      const std::size_t entering = r - kMinRun;
      while (!runs_.empty() && key(runs_.back()) >= key(entering)) runs_.pop_back();
      runs_.push_back(entering);
    }
    while (!runs_.empty() && runs_.front() + kMaxRun < r) runs_.pop_front();
    if (runs_.empty()) return;
    const std::size_t from = runs_.front();
    relax(start_ + from, j, run_bits(r - from), r - from, 0);
  }

  void emit_path(std::size_t end) {
    path_.clear();
    for (std::size_t p = end - start_; p > 0; p -= item_length_[p]) path_.push_back(p);
    std::size_t position = start_;
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
      const std::size_t length = item_length_[*it];
      const std::size_t distance = item_distance_[*it];
      if (distance == 0 && length == 1) {
        writer_.literal(data_[position]);
      } else if (distance == 0) {
        writer_.run(&data_[position], length);
      } else if (distance == 1 && length <= 4) {
        writer_.match(nearest_short(position, length), length);
      } else {
        writer_.match(distance, length);
      }
      position += length;
    }
  }

  std::size_t nearest_short(std::size_t position, std::size_t length) const {
    const std::size_t reach = std::min(position, kShortMaxDistance);
    for (std::size_t d = 1; d <= reach; ++d)
      if (common_length(&data_[position], &data_[position - d], length) == length) return d;
    return 1;  // not reached: the finder saw such a match
  }

  std::span<const std::uint8_t> data_;
  LzWriter& writer_;
  MatchFinder finder_;
  std::vector<std::uint32_t> cost_;
  std::vector<std::uint16_t> item_length_;
  std::vector<std::uint16_t> item_distance_;
  std::deque<std::size_t> runs_;
  std::vector<std::size_t> path_;
  std::size_t start_ = 0;
  std::size_t frontier_ = 0;
};

}  // namespace

std::vector<std::uint8_t> lz_encode(std::span<const std::uint8_t> data, LzTokenCounts* counts) {
  LzWriter writer;
  writer.bytes.reserve(data.size() / 2 + 16);
  Parser parser(data, writer);
  for (std::size_t position = 0; position < data.size();) position = parser.parse_from(position);
  if (counts) *counts = writer.counts;
  return std::move(writer.bytes);
}

std::vector<std::uint8_t> rle_encode(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  out.reserve(data.size() / 2 + 16);
  const std::size_t n = data.size();
  std::size_t literal_start = 0;
  auto flush_literals = [&](std::size_t end) {
    while (literal_start < end) {
      const std::size_t length = std::min<std::size_t>(128, end - literal_start);
      out.push_back(static_cast<std::uint8_t>(length - 1));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(literal_start),
                 data.begin() + static_cast<std::ptrdiff_t>(literal_start + length));
      literal_start += length;
    }
  };
  std::size_t i = 0;
  while (i < n) {
    std::size_t best_group = 0, best_count = 0;
    std::ptrdiff_t best_gain = 0;
    for (std::size_t group = 1; group <= 4 && i + 2 * group <= n; ++group) {
      const std::size_t same = common_length(&data[i + group], &data[i], std::min(n - i - group, 8191 * group));
      const std::size_t count = 1 + same / group;
      // A repeat costs 2 + group bytes; the covered bytes would otherwise be
      // literals (plus one control byte per 128).
      const std::ptrdiff_t gain = static_cast<std::ptrdiff_t>(count * group) - static_cast<std::ptrdiff_t>(3 + group);
      if (count >= 2 && gain > best_gain) best_gain = gain, best_group = group, best_count = count;
    }
    if (best_group == 0) {
      ++i;
      continue;
    }
    flush_literals(i);
    const std::size_t k = best_count - 1;
    out.push_back(static_cast<std::uint8_t>(0x80 | ((best_group - 1) << 5) | (k >> 8)));
    out.push_back(static_cast<std::uint8_t>(k & 0xFF));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(i + best_group));
    i += best_group * best_count;
    literal_start = i;
  }
  flush_literals(n);
  return out;
}

namespace {

std::vector<std::uint8_t> pixel_bytes(const kit::Image& image) {
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> bytes(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t argb = image.indexed ? (i < image.index.size() ? image.palette[image.index[i]] : 0)
                                       : (i < image.pixels.size() ? image.pixels[i] : 0);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<std::uint8_t>(argb >> (8 * b));
  }
  return bytes;
}

bool encodable(const kit::Image& image) {
  return image.width > 0 && image.height > 0 && image.width <= 0xFFFF && image.height <= 0xFFFF;
}

std::vector<std::uint8_t> encode_bytes(std::vector<std::uint8_t> bytes, int width, int height, std::uint8_t flags) {
  if (flags & kPictureDelta) delta_encode(bytes);
  PictureHeader header;
  header.flags = flags;
  header.bytes_per_pixel = 4;
  header.width = static_cast<std::uint16_t>(width);
  header.height = static_cast<std::uint16_t>(height);
  std::vector<std::uint8_t> stream;
  if (flags & kPictureTwoStages) {
    const std::vector<std::uint8_t> runs = rle_encode(bytes);
    header.intermediate_size = static_cast<std::uint32_t>(runs.size());
    stream = lz_encode(runs);
  } else {
    header.intermediate_size = static_cast<std::uint32_t>(bytes.size());
    stream = lz_encode(bytes);
  }
  header.compressed_size = static_cast<std::uint32_t>(stream.size());
  std::vector<std::uint8_t> entry = write_picture_header(header);
  entry.insert(entry.end(), stream.begin(), stream.end());
  return entry;
}

}  // namespace

std::vector<std::uint8_t> encode_picture_with(const kit::Image& image, std::uint8_t flags) {
  if (!encodable(image)) return {};
  return encode_bytes(pixel_bytes(image), image.width, image.height,
                      static_cast<std::uint8_t>(flags & (kPictureTwoStages | kPictureDelta)));
}

std::vector<std::uint8_t> encode_picture(const kit::Image& image) {
  if (!encodable(image)) return {};
  const std::vector<std::uint8_t> bytes = pixel_bytes(image);
  std::vector<std::uint8_t> best;
  for (std::uint8_t flags : {std::uint8_t{0}, kPictureDelta, kPictureTwoStages,
                             static_cast<std::uint8_t>(kPictureTwoStages | kPictureDelta)}) {
    std::vector<std::uint8_t> entry = encode_bytes(bytes, image.width, image.height, flags);
    if (best.empty() || entry.size() < best.size()) best = std::move(entry);
  }
  return best;
}

}  // namespace quor
