// Damaged archive indexes and script entries, each wrong in exactly one way
// and at the boundary of its check (one byte short, one past a limit), next
// to the same input just inside the bound; the refusal must give its own
// reason, so a case cannot pass because some other check happened to fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "resources/archive.h"

namespace quor {
namespace {

using test::Bytes;

struct IndexFault {
  const char* what;
  ArchiveKind kind;
  Bytes bad, good;
  const char* reason;
};

Bytes without_last(Bytes b) {
  b.pop_back();
  return b;
}

TEST(ArchiveIndexFaults, EachFaultIsRefusedForItsOwnReason) {
  const std::vector<test::RawRecord> one = {{"A", 0, 0}};
  const Bytes scripts = test::raw_archive("QXE0", 14, one, true);
  const Bytes pictures = test::raw_archive("QXP1", 10, one, false);
  // One record of 11 bytes: room for the name and two integers, not three.
  Bytes short_records = {'Q', 'X', 'E', '0', 11, 0, 1, 0};
  short_records.resize(16 + 11, 0);
  Bytes fitting_records = {'Q', 'X', 'E', '0', 12, 0, 1, 0};
  fitting_records.resize(16 + 12, 0);
  const IndexFault faults[] = {
      {"one byte short of the header", ArchiveKind::Music, Bytes(15, 0), Bytes(16, 0),
       "is shorter than its 16-byte header"},
      {"\"QY\" for \"QX\"", ArchiveKind::Scripts, test::raw_archive("QYE0", 14, one, true), scripts,
       "does not start with \"QX\""},
      {"scripts of version 1", ArchiveKind::Scripts, test::raw_archive("QXE1", 14, one, true), scripts,
       "version digit is not '0' as scripts need"},
      {"unscrambled scripts", ArchiveKind::Scripts, test::raw_archive("QXN0", 14, one, true), scripts,
       "holds unscrambled scripts (kind 'N'), which are not read"},
      {"scripts of kind X", ArchiveKind::Scripts, test::raw_archive("QXX0", 14, one, true), scripts,
       "kind letter is not 'E' as scrambled scripts need"},
      {"pictures of version 0", ArchiveKind::Pictures, test::raw_archive("QXP0", 10, one, false), pictures,
       "version digit is not '1' as pictures need"},
      {"script records one byte too small", ArchiveKind::Scripts, short_records, fitting_records,
       "index records of 11 bytes cannot hold their sizes"},
      {"script index one byte short", ArchiveKind::Scripts, without_last(scripts), scripts,
       "index of 1 records of 14 bytes passes the end of the file"},
      {"picture index one byte short", ArchiveKind::Pictures, without_last(pictures), pictures,
       "index of 1 records of 10 bytes passes the end of the file"},
  };
  for (const IndexFault& f : faults) {
    SCOPED_TRACE(f.what);
    ArchiveVolume volume;
    std::string error;
    EXPECT_TRUE(parse_archive_index(f.good, f.kind, volume, error)) << error;
    error.clear();
    EXPECT_FALSE(parse_archive_index(f.bad, f.kind, volume, error));
    EXPECT_EQ(error, f.reason);
    EXPECT_FALSE(volume.present);
  }
}

struct EntryFault {
  const char* what;
  Bytes bad, good;
  const char* reason;
};

// The entry with its last `n` bytes gone.
Bytes cut(Bytes b, std::size_t n) {
  b.resize(b.size() - n);
  return b;
}

TEST(ScriptEntryFaults, EachFaultIsRefusedForItsOwnReason) {
  const Bytes one_label = test::compiled_script({0, 0, 0}, {1}, {}, {"L"});
  const EntryFault faults[] = {
      {"one byte short of the header", Bytes(15, 0), Bytes(16, 0), "script entry of 15 bytes is shorter than its header"},
      {"code area one byte over the slot", test::compiled_script(Bytes(50001, 0)), test::compiled_script(Bytes(50000, 0)),
       "code area of 50001 bytes is larger than a script slot (50000)"},
      {"one label over the slot",
       test::compiled_script({0}, std::vector<std::uint16_t>(257, 0), {}, std::vector<std::string>(257, "L")),
       test::compiled_script({0}, std::vector<std::uint16_t>(256, 0), {}, std::vector<std::string>(256, "L")),
       "257 labels are more than a script slot holds (256)"},
      {"code area one byte short", cut(test::compiled_script({0, 0, 0}), 1), test::compiled_script({0, 0, 0}),
       "code area passes the end of the entry"},
      // The label table is followed by the label name "L\0": cut all three
      // and one byte of the table.
      {"label table one byte short", cut(one_label, 3), one_label, "label table passes the end of the entry"},
      {"string without its NUL", cut(test::compiled_script({0}, {}, {"abc"}), 1), test::compiled_script({0}, {}, {"abc"}),
       "string 0 passes the end of the entry"},
      {"second string without its NUL", cut(test::compiled_script({0}, {}, {"a", "b"}), 1),
       test::compiled_script({0}, {}, {"a", "b"}), "string 1 passes the end of the entry"},
      {"label name without its NUL", cut(one_label, 1), one_label, "label name 0 passes the end of the entry"},
  };
  for (const EntryFault& f : faults) {
    SCOPED_TRACE(f.what);
    ScriptEntry parts;
    std::string error;
    EXPECT_TRUE(parse_script_entry(f.good, parts, error)) << error;
    error.clear();
    EXPECT_FALSE(parse_script_entry(f.bad, parts, error));
    EXPECT_EQ(error, f.reason);
  }
}

}  // namespace
}  // namespace quor
