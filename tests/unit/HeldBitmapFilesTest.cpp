#include "about/BitmapFile.h"
#include "about/HeldBitmapFiles.h"
#include "platform/vcl/Exceptions.h"
#include "tests/unit/InTemporaryFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Fingerprint(const QByteArray &bytes) {
  return std::to_string(bytes.size()) + " bytes, SHA-1 " +
         QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
}

// What a read gave: its bytes' fingerprint, or the kind and text of what it
// threw.
std::string Outcome(const std::function<QByteArray()> &read) {
  try {
    return Fingerprint(read());
  } catch (const vcl::EFOpenError &error) {
    return std::string("EFOpenError:") + error.what();
  } catch (const vcl::EInvalidGraphic &error) {
    return std::string("EInvalidGraphic:") + error.what();
  }
}

int OpenDescriptors() {
  const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<int>(std::distance(begin(entries), end(entries)));
}

using HeldBitmapFilesTest = InTemporaryFolder;

// Whatever happens to the name between two reads, the held file gives what
// opening the name afresh gives.
TEST_F(HeldBitmapFilesTest, ReadsWhatAFreshOpenReadsAfterEveryChange) {
  const QByteArray first(33050, 'a');
  const QByteArray second(33050, 'b');
  Write("other.bmp", second);
  const struct {
    const char *change;
    std::function<void()> make;
  } changes[] = {
      {"nothing", [] {}},
      {"rewritten in place, same size", [&] { Write("a.bmp", second); }},
      {"cut short in place", [&] { ASSERT_EQ(::truncate("a.bmp", 100), 0); }},
      {"replaced by a rename", [&] {
         Write("new.bmp", first);
         ASSERT_EQ(::rename("new.bmp", "a.bmp"), 0);
       }},
      {"removed", [] { ASSERT_TRUE(QFile::remove("a.bmp")); }},
      {"written again", [&] { Write("a.bmp", second); }},
      {"made unreadable", [] { ASSERT_EQ(::chmod("a.bmp", 0), 0); }},
      {"made readable", [] { ASSERT_EQ(::chmod("a.bmp", 0644), 0); }},
      {"replaced by a folder", [] {
         ASSERT_TRUE(QFile::remove("a.bmp"));
         ASSERT_TRUE(QDir().mkdir("a.bmp"));
       }},
      {"replaced by a FIFO", [] {
         ASSERT_TRUE(QDir().rmdir("a.bmp"));
         ASSERT_EQ(::mkfifo("a.bmp", 0644), 0);
       }},
      {"replaced by a link to another file", [] {
         ASSERT_TRUE(QFile::remove("a.bmp"));
         ASSERT_TRUE(QFile::link("other.bmp", "a.bmp"));
       }},
      {"the other file rewritten", [&] { Write("other.bmp", first); }},
  };
  Write("a.bmp", first);
  about::HeldBitmapFiles files;
  EXPECT_EQ(Outcome([&] { return files.Read("a.bmp"); }), Fingerprint(first));
  for (const auto &step : changes) {
    step.make();
    const std::string expected = Outcome([] { return about::ReadBitmapFile("a.bmp"); });
    EXPECT_EQ(Outcome([&] { return files.Read("a.bmp"); }), expected) << step.change;
    EXPECT_EQ(Outcome([&] { return files.Read("a.bmp"); }), expected) << step.change << ", read twice";
  }
}

// Reads of an unchanged file go through the held descriptor. (A change of
// the file's own state shows in its change time only from the next clock
// tick on, so the steps here change what the name leads to.)
TEST_F(HeldBitmapFilesTest, OpensAgainOnlyWhenTheNameLeadsToAnotherFile) {
  Write("a.bmp", QByteArray(100, 'x'));
  about::HeldBitmapFiles files;
  const struct {
    const char *change;
    std::function<void()> make;
    std::size_t opens;
  } steps[] = {
      {"first read", [] {}, 1},
      {"nothing", [] {}, 1},
      {"nothing again", [] {}, 1},
      {"replaced by a rename", [] {
         Write("new.bmp", QByteArray(100, 'z'));
         ASSERT_EQ(::rename("new.bmp", "a.bmp"), 0);
       }, 2},
      {"nothing after that", [] {}, 2},
  };
  for (const auto &step : steps) {
    step.make();
    EXPECT_EQ(files.Read("a.bmp"), about::ReadBitmapFile("a.bmp")) << step.change;
    EXPECT_EQ(files.Opens(), step.opens) << step.change;
  }
}

TEST_F(HeldBitmapFilesTest, HoldsOnlyTheLastFilesItRead) {
  for (const char *name : {"a.bmp", "b.bmp", "c.bmp"})
    Write(name, QByteArray(100, 'x'));
  const int before = OpenDescriptors();
  {
    about::HeldBitmapFiles files(2);
    for (int round = 0; round < 50; ++round)
      for (const char *name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_EQ(files.Read(name).size(), 100);
    EXPECT_EQ(files.Held(), 2U);
    EXPECT_EQ(OpenDescriptors(), before + 2);

    ASSERT_TRUE(QFile::remove("c.bmp"));
    EXPECT_THROW(files.Read("c.bmp"), vcl::EFOpenError);
    EXPECT_EQ(files.Held(), 1U) << "a file that is gone is let go";

    about::HeldBitmapFiles none(0);
    EXPECT_EQ(none.Read("a.bmp").size(), 100);
    EXPECT_EQ(none.Held(), 0U);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace
