/*
 * Tests the download file helpers: making a safe name from an X-Filename header, numbering names
 * on collision, recognising previewable extensions, creating files without overwriting or
 * following links, collecting a capture's output file, and naming capture files. Tests that touch
 * the disk each get a fresh temporary folder.
 */
#include "files/downloads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "files/capture.h"

namespace {

namespace fs = std::filesystem;
using lumaro::files::numbered_name;
using lumaro::files::requested_name;
using lumaro::files::write_new;

// Wraps one value as the only header, under the lowercase key that requested_name reads.
std::optional<std::string> name_from_header(const std::string& value) {
  return requested_name({{"x-filename", value}});
}

// Either slash becomes "_" and control characters, C1 included, are removed. Unicode white space
// is trimmed, and a name left empty or made only of dots becomes "file". "+" is a space, an
// unescaped "&" ends the value, and a "%" without two hex digits stays.
TEST(RequestedName, DecodesAndNeutralisesHostileHeaderValues) {
  struct Case {
    const char* header;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"a%20b%2Bc.txt", "a b+c.txt"},
      {"a+b.txt", "a b.txt"},
      {"..%2F..%2Fetc%2Fpasswd", ".._.._etc_passwd"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"..%5C..%5Cboot.ini", ".._.._boot.ini"},
      {"%20%20..%20%20", "file"},
      {"..", "file"},
      {".", "file"},
      {"", "file"},
      {"%20", "file"},
      {"...", "file"},
      {".env", ".env"},
      {"a%0Ab.txt", "ab.txt"},
      {"a%00b%1F%7F.txt", "ab.txt"},
      {"a%C2%85b%C2%9Fc", "abc"},                      // C1 controls go too
      {"%E2%80%83spaced%E3%80%80", "spaced"},          // Unicode white space is trimmed
      {"%C3%A9t%C3%A9.txt", "\xC3\xA9t\xC3\xA9.txt"},  // été.txt
      {"bad%FF.txt", "bad\xEF\xBF\xBD.txt"},           // invalid UTF-8: U+FFFD
      {"a&name=evil.sh", "a"},                         // an unescaped "&" ends the value
      {"a%26b.txt", "a&b.txt"},
      {"100%.txt", "100%.txt"},  // a stray "%" stays
      {"%2", "%2"},
      {"x=y.txt", "x=y.txt"},
      {"\t%09tab.txt", "tab.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(name_from_header(c.header), c.name) << c.header;
}

// The raw header must be printable ASCII before decoding. Non-ASCII bytes, a newline or DEL give
// nullopt, unlike their escaped forms above.
TEST(RequestedName, NeedsAHeaderOfVisibleAscii) {
  EXPECT_EQ(requested_name({}), std::nullopt);
  EXPECT_EQ(requested_name({{"x-other", "a.txt"}}), std::nullopt);
  EXPECT_EQ(name_from_header("caf\xC3\xA9.txt"), std::nullopt);
  EXPECT_EQ(name_from_header("a\nb.txt"), std::nullopt);
  EXPECT_EQ(name_from_header("a\x7F"
                             "b"),
            std::nullopt);
}

// The number goes before the last dot, but a leading dot does not count, so ".env" gets " (1)" at
// the end. Attempt 0 leaves the name unchanged.
TEST(NumberedName, PutsTheNumberBeforeTheLastExtension) {
  struct Case {
    const char* name;
    std::uint32_t attempt;
    const char* numbered;
  };
  const Case cases[] = {
      {"report.pdf", 0, "report.pdf"},
      {"report.pdf", 1, "report (1).pdf"},
      {"archive.tar.gz", 1, "archive.tar (1).gz"},
      {".env", 1, ".env (1)"},
      {"notes", 2, "notes (2)"},
      {"trailing.", 1, "trailing (1)."},
      {"a.b", 4294967295u, "a (4294967295).b"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_name(c.name, c.attempt), c.numbered) << c.name;
}

// Only the last extension counts and its case is ignored, so "a.pdf.exe" is refused.
TEST(Previewable, TakesTheListedExtensionsInAnyCase) {
  for (const char* name : {"Photo.JPG", "a.pdf", "b.tar.csv", "c.MoV", "d.docx", "e.m4a", "f.webp"}) {
    EXPECT_TRUE(lumaro::files::previewable(name)) << name;
  }
  for (const char* name : {"setup.exe", "README", ".txt", "pdf", "a.pdf.exe", "trailing.", "a.jpeg2"}) {
    EXPECT_FALSE(lumaro::files::previewable(name)) << name;
  }
}

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lumaro-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override {
    // Owner rights are restored first because one test makes the folder read-only, which would
    // stop remove_all deleting inside it.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root);
  }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }
  fs::path root;
};

// Each write takes the first free name: report.pdf, then report (1).pdf, then report (2).pdf, and
// earlier files keep their contents.
TEST_F(Folder, WriteNewNumbersTakenNamesAndNeverTouchesThem) {
  std::vector<fs::path> written;
  for (const char* content : {"one", "two", "three"}) {
    auto path = write_new(root, "report.pdf", bytes(content));
    ASSERT_TRUE(path) << path.error();
    written.push_back(path.value());
  }
  EXPECT_EQ(written, (std::vector<fs::path>{root / "report.pdf", root / "report (1).pdf", root / "report (2).pdf"}));
  EXPECT_EQ(contents(root / "report.pdf"), "one");
  EXPECT_EQ(contents(root / "report (2).pdf"), "three");

  // A taken numbered name is skipped as well.
  std::ofstream(root / "notes (1)") << "keep";
  std::ofstream(root / "notes") << "keep";
  auto path = write_new(root, "notes", bytes("new"));
  ASSERT_TRUE(path);
  EXPECT_EQ(path.value(), root / "notes (2)");
  EXPECT_EQ(contents(root / "notes (1)"), "keep");
}

// Dangling links, links to real files and folders all count as taken. The payload goes to a new
// file in root, and nothing is written at a link's target.
TEST_F(Folder, WriteNewDoesNotFollowLinksOrEnterFolders) {
  fs::create_directory(root / "elsewhere");
  // A dangling link and a link to a file elsewhere both count as taken names.
  fs::create_symlink(root / "elsewhere" / "planted.txt", root / "dangling.txt");
  std::ofstream(root / "elsewhere" / "target.txt") << "target";
  fs::create_symlink(root / "elsewhere" / "target.txt", root / "link.txt");
  fs::create_directory(root / "folder.txt");

  for (const char* name : {"dangling.txt", "link.txt", "folder.txt"}) {
    auto path = write_new(root, name, bytes("payload"));
    ASSERT_TRUE(path) << name << ": " << path.error();
    EXPECT_EQ(path.value().parent_path(), root);
    EXPECT_EQ(contents(path.value()), "payload");
  }
  EXPECT_FALSE(fs::exists(root / "elsewhere" / "planted.txt"));
  EXPECT_EQ(contents(root / "elsewhere" / "target.txt"), "target");
  EXPECT_TRUE(fs::is_directory(root / "folder.txt"));
}

TEST_F(Folder, WriteNewCreatesWithTheUmaskAndWritesEmptyFiles) {
  // Umask 027 leaves owner read and write plus group read, as checked below. It is restored at
  // once because the umask applies to the whole process.
  const mode_t previous = ::umask(027);
  auto path = write_new(root, "empty.bin", {});
  ::umask(previous);
  ASSERT_TRUE(path);
  EXPECT_EQ(fs::file_size(path.value()), 0u);
  EXPECT_EQ(fs::status(path.value()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Failures carry the system's error text. The permission check is skipped as root, whose writes
// ignore permission bits.
TEST_F(Folder, WriteNewReportsTheSystemsText) {
  EXPECT_EQ(write_new(root / "missing", "a.txt", bytes("x")).error(), "No such file or directory");
  EXPECT_EQ(write_new(root, std::string(300, 'a'), bytes("x")).error(), "File name too long");
  for (const char* unsafe : {"", ".", "..", "../escape", "sub/name"}) {
    EXPECT_EQ(write_new(root, unsafe, bytes("x")).error(), "Invalid argument") << unsafe;
  }
  EXPECT_FALSE(fs::exists(root.parent_path() / "escape"));
  if (::geteuid() != 0) {
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(write_new(root, "a.txt", bytes("x")).error(), "Permission denied");
  }
}

// The flag says whether the capture tool succeeded: with no file, false is a refusal and true is
// success with no picture. A file that is present is returned and removed whatever the flag.
TEST_F(Folder, CollectCaptureTellsTheThreeOutcomesApart) {
  using lumaro::files::collect_capture;
  const fs::path output = root / "capture-1.png";
  auto cancelled = collect_capture(output, false);
  EXPECT_EQ(cancelled.error(), lumaro::files::kCaptureRefused);
  auto nothing = collect_capture(output, true);
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(nothing.value().has_value());

  // A written file is returned whatever the exit status, and removed.
  std::ofstream(output, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\xff", 10);
  auto picture = collect_capture(output, false);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(picture.value().has_value());
  EXPECT_EQ(*picture.value(), bytes(std::string("\x89PNG\r\n\x1a\n\0\xff", 10)));
  EXPECT_FALSE(fs::exists(output));

  // An unreadable entry (a folder) is the system's text, and is removed too.
  fs::create_directory(output);
  EXPECT_EQ(collect_capture(output, true).error(), "Is a directory");
  EXPECT_FALSE(fs::exists(output));
}

TEST(CaptureFileName, IsTheNanosecondTimeAndRefusesTimesBeforeTheEpoch) {
  using namespace std::chrono;
  // 1767621787 s plus 123456789 ns is 1767621787123456789 ns since the epoch, the digits in the
  // expected name.
  auto name = lumaro::files::capture_file_name(system_clock::time_point(seconds(1767621787) + nanoseconds(123456789)));
  ASSERT_TRUE(name);
  EXPECT_EQ(name.value(), "capture-1767621787123456789.png");
  EXPECT_FALSE(lumaro::files::capture_file_name(system_clock::time_point(seconds(-1))));
}

}  // namespace
