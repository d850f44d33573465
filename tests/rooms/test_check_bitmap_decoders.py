#!/usr/bin/env python3
"""The one-decoder check on small trees: what it lets through and what it reports."""

import unittest

import check_bitmap_decoders
from source_tree import SourceTreeTest


class CheckBitmapDecodersTest(SourceTreeTest):
    def check(self):
        return check_bitmap_decoders.violations(self.root)

    def test_the_decoder_and_ordinary_uses_pass(self):
        self.write("platform/picture/BitmapDecoder.cpp",
                   "if (in.U8(0) != 'B' || in.U8(1) != 'M') Invalid();\n"
                   "struct BITMAPINFOHEADER;\n")
        self.write("about/Unit2.cpp",
                   '// Reads "BM" files: the bitmap signature \'B\', \'M\' is checked there.\n'
                   'vcl::TImage::RegisterFileFormat(QStringLiteral("bmp"), Load);\n')
        self.write("platform/skin/SkinEngine.cpp",
                   'QImageReader reader(path, "png");\n'
                   'QImageWriter writer(path, "bmp"); writer.write(image);\n'
                   'image.save(path, "BMP");\n')
        self.write("tests/unit/Test.cpp", 'QImageReader reader(&buffer, "bmp"); bytes[0] = \'B\'; bytes[1] = \'M\';\n')
        self.assertEqual(self.check(), [])

    def test_planted_decoders_are_reported(self):
        cases = [
            ("platform/skin/Fast.cpp", "if (bytes[0] != 'B' || bytes[1] != 'M') return {};",
             "the bitmap signature"),
            ("bar/Peek.cpp", 'if (bytes.startsWith("BM")) {}', "the bitmap signature"),
            ("app/Icon.cpp", "if (qFromLittleEndian<quint16>(p) == 0x4D42) {}",
             "the bitmap signature"),
            ("search/Header.h", "struct Info { unsigned biBitCount; };",
             "a bitmap header structure"),
            ("about/Logo.cpp", 'QImageReader reader(&buffer, "bmp");', "Qt's bitmap reader"),
            ("about/Logo2.cpp", 'image.loadFromData(bytes, "BMP");', "Qt's bitmap reader"),
            ("platform/vcl/Image.cpp", 'QImage image; image.load(path, "bmp");',
             "Qt's bitmap reader"),
            ("platform/skin/Engine.cpp",
             'QImageReader reader(path);\nreader.setFormat(QByteArrayLiteral("bmp"));',
             "Qt's bitmap reader"),
        ]
        for relative, code, what in cases:
            with self.subTest(relative):
                self.write(relative, code + "\n")
                self.assertEqual(self.check(), [f"{relative}: {what}"])
                (self.root / relative).unlink()

    def test_main_fails_on_a_finding(self):
        self.write("platform/skin/Fast.cpp", "bool Bmp(const char *b) { return b[0] == 'B' && b[1] == 'M'; }\n")
        self.assertEqual(check_bitmap_decoders.main(["check", str(self.root)]), 1)
        (self.root / "platform/skin/Fast.cpp").unlink()
        self.assertEqual(check_bitmap_decoders.main(["check", str(self.root)]), 0)


if __name__ == "__main__":
    unittest.main()
