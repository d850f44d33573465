#include "platform/text/Codepage936.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <cstdint>

using text::FromCp936;
using text::ToCp936;

namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return {bytes.begin(), bytes.end()};
}

struct Sample {
  const char16_t *unicode;
  std::string cp936;
};

TEST(Codepage936, EncodesAndDecodesBothWays) {
  const Sample samples[] = {
      {u"", ""},
      {u"abc 123 &#+?=", "abc 123 &#+?="},
      {u"天气", Bytes({0xCC, 0xEC, 0xC6, 0xF8})},
      {u"最小化", Bytes({0xD7, 0xEE, 0xD0, 0xA1, 0xBB, 0xAF})},
      {u"岩舟搜索(柯原制作)", Bytes({0xD1, 0xD2, 0xD6, 0xDB, 0xCB, 0xD1, 0xCB, 0xF7, '(', 0xBF,
                                     0xC2, 0xD4, 0xAD, 0xD6, 0xC6, 0xD7, 0xF7, ')'})},
      // Outside code page 936: the GB18030 four-byte forms, never "?".
      {u"\U0001F600", Bytes({0x94, 0x39, 0xFC, 0x36})}, // emoji
      {u"\U00020000", Bytes({0x95, 0x32, 0x82, 0x36})}, // CJK beyond the basic block
      // The left-to-right and right-to-left marks.
      {u"\u200E\u200F", Bytes({0x81, 0x36, 0xA5, 0x30, 0x81, 0x36, 0xA5, 0x31})},
      {u"a\u00E9b", Bytes({'a', 0xA8, 0xA6, 'b'})}, // é is in GBK
      {u"\u20AC", Bytes({0x80})},                   // euro sign, code page 936 0x80
  };
  for (const auto &[unicode, cp936] : samples) {
    const QString original = QString::fromUtf16(unicode);
    SCOPED_TRACE(original.toStdString());
    EXPECT_EQ(ToCp936(original), cp936);
    EXPECT_EQ(FromCp936(cp936), original);
  }
}

TEST(Codepage936, CharactersOutsideTheCodePageSurviveARoundTrip) {
  const QString mixed =
      QString::fromUtf16(u"x\u0E01\U00020000\u00A0\u3007\uFFFDy"); // Thai, CJK Ext B, nbsp
  const std::string bytes = ToCp936(mixed);
  EXPECT_EQ(bytes.find('?'), std::string::npos);
  EXPECT_EQ(FromCp936(bytes), mixed);
}

TEST(Codepage936, LoneSurrogateBecomesReplacementCharacterNotQuestionMark) {
  const QString broken = QString(QChar(0xD800)) + QLatin1Char('z');
  EXPECT_EQ(FromCp936(ToCp936(broken)), QString::fromUtf16(u"\uFFFDz"));
}

// The message of the DecodeError raised for bytes, or "" when none is raised.
std::string DecodeErrorFor(const std::string &bytes) {
  try {
    (void)FromCp936(bytes);
  } catch (const text::DecodeError &error) {
    return error.what();
  }
  return {};
}

TEST(Codepage936, InvalidBytesAreAClearErrorWithTheirOffset) {
  const std::pair<std::string, const char *> cases[] = {
      {Bytes({'o', 'k', 0xFF}), "offset 2"},            // never a lead byte
      {Bytes({'a', 0xCC}), "offset 1"},                 // lead byte cut off at the end
      {Bytes({0x81, 0x30}), "offset 0"},                // four-byte form cut short
      {Bytes({'a', 'b', 0xCC, 0x20, 'c'}), "offset 2"}, // lead byte followed by a blank
  };
  for (const auto &[bytes, offset] : cases) {
    const std::string message = DecodeErrorFor(bytes);
    EXPECT_NE(message.find(offset), std::string::npos)
        << testing::PrintToString(bytes) << " gave \"" << message << '"';
  }
}

TEST(Codepage936, TagCharactersAreNotDropped) {
  // glibc's code page 936 converter skips these without an error.
  const QString tagged = QString::fromUtf16(u"a\U000E0001\U000E0041b\U000E007F");
  const std::string bytes = ToCp936(tagged);
  EXPECT_EQ(bytes, Bytes({'a', 0xD3, 0x36, 0x95, 0x39, 0xD3, 0x36, 0x9C, 0x33, 'b', 0xD3, 0x36,
                          0xA2, 0x35}));
  EXPECT_EQ(FromCp936(bytes), tagged);
}

TEST(Codepage936, PrivateUseCodesKeepTheirCodePageBytes) {
  // Code page 936 gives these two-byte codes to private-use code points; the
  // characters standardised for them since take four-byte GB18030 forms.
  const Sample samples[] = {
      {u"\uE78D", Bytes({0xA6, 0xD9})},
      {u"\uFE10", Bytes({0x84, 0x31, 0x82, 0x36})},
      {u"\uE78E\uE78F", Bytes({0xA6, 0xDA, 0xA6, 0xDB})},
      {u"\uFE12\uFE11", Bytes({0x84, 0x31, 0x82, 0x38, 0x84, 0x31, 0x82, 0x37})},
      {u"\uE864", Bytes({0xFE, 0xA0})},
      {u"\u9FBB", Bytes({0x82, 0x35, 0x91, 0x34})},
      {u"\uE816", Bytes({0xFE, 0x51})},
      {u"\U00020087", Bytes({0x95, 0x32, 0x90, 0x31})},
      {u"x\uE855y", Bytes({'x', 0xFE, 0x91, 'y'})},
      {u"\U000241FE", Bytes({0x96, 0x35, 0xB6, 0x30})},
  };
  for (const auto &[unicode, cp936] : samples) {
    const QString original = QString::fromUtf16(unicode);
    SCOPED_TRACE(testing::PrintToString(cp936));
    EXPECT_EQ(ToCp936(original), cp936);
    EXPECT_EQ(FromCp936(cp936), original);
  }
}

TEST(Codepage936, LeadingZeroWidthNoBreakSpaceIsKept) {
  // U+FEFF at the start is text here, not a byte order mark.
  const Sample samples[] = {
      {u"\uFEFF", Bytes({0x84, 0x31, 0x95, 0x33})},
      {u"\uFEFFx\uFEFF", Bytes({0x84, 0x31, 0x95, 0x33, 'x', 0x84, 0x31, 0x95, 0x33})},
  };
  for (const auto &[unicode, cp936] : samples) {
    const QString original = QStringView(unicode).toString(); // fromUtf16 would drop the U+FEFF too
    SCOPED_TRACE(testing::PrintToString(cp936));
    EXPECT_EQ(ToCp936(original), cp936);
    EXPECT_EQ(FromCp936(cp936), original);
  }
}

TEST(Codepage936, EveryUnicodeScalarValueSurvivesARoundTrip) {
  std::u32string all;
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint)
    if (codePoint < 0xD800 || codePoint > 0xDFFF)
      all += codePoint;
  const QString original = QString::fromUcs4(all.data(), static_cast<qsizetype>(all.size()));
  const QList<uint> back = FromCp936(ToCp936(original)).toUcs4();
  ASSERT_EQ(static_cast<size_t>(back.size()), all.size());
  const auto [expected, got] = std::mismatch(all.begin(), all.end(), back.begin());
  EXPECT_TRUE(expected == all.end())
      << "U+" << std::hex << static_cast<std::uint32_t>(*expected) << " came back as U+" << *got;
}

} // namespace
