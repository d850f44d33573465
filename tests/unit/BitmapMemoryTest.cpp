#include "about/BitmapMemory.h"
#include "about/BitmapFile.h"
#include "platform/vcl/Exceptions.h"
#include "tests/unit/InTemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Shipped(int number) {
  QFile file(QStringLiteral(YZ_SOURCE_DIR "/data/logo%1.bmp").arg(number));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using BitmapMemoryTest = InTemporaryFolder;

TEST_F(BitmapMemoryTest, DecodesOnlyBytesItHasNotDecodedForThatName) {
  Write("a.bmp", Shipped(1));
  Write("b.bmp", Shipped(2));
  about::BitmapMemory memory;
  const QImage day = about::DecodeBitmap(Shipped(1));
  const QImage night = about::DecodeBitmap(Shipped(2));
  struct Step {
    const char *name;
    QByteArray rewrite; // written to the file first, unless empty
    const QImage &shown;
    std::size_t decodes;
  } steps[] = {
      {"a.bmp", {}, day, 1},         {"b.bmp", {}, night, 2},         {"a.bmp", {}, day, 2},
      {"b.bmp", {}, night, 2},       {"a.bmp", Shipped(2), night, 3}, {"a.bmp", {}, night, 3},
      {"c.bmp", Shipped(1), day, 4}, // a third name: "b.bmp" is forgotten
      {"b.bmp", {}, night, 5},
  };
  for (const Step &step : steps) {
    if (!step.rewrite.isEmpty())
      Write(step.name, step.rewrite);
    EXPECT_EQ(memory.Load(step.name), step.shown) << step.name;
    EXPECT_EQ(memory.Decodes(), step.decodes) << step.name;
  }
}

TEST_F(BitmapMemoryTest, FailsWhereLoadBitmapFileFailsEvenForAFileItRemembers) {
  Write("a.bmp", Shipped(1));
  about::BitmapMemory memory;
  memory.Load("a.bmp");

  Write("a.bmp", Shipped(1).left(100));
  EXPECT_THROW(memory.Load("a.bmp"), vcl::EInvalidGraphic);
  ASSERT_TRUE(QFile::remove("a.bmp"));
  try {
    memory.Load("a.bmp");
    ADD_FAILURE() << "a missing file loaded";
  } catch (const vcl::EFOpenError &error) {
    try {
      about::LoadBitmapFile("a.bmp");
    } catch (const vcl::EFOpenError &expected) {
      EXPECT_STREQ(error.what(), expected.what());
    }
  }
  Write("a.bmp", Shipped(1));
  EXPECT_EQ(memory.Load("a.bmp"), about::DecodeBitmap(Shipped(1)));
}

} // namespace
