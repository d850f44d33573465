#!/usr/bin/env python3
"""The include check on small trees: what it lets through and what it reports."""

import unittest

import check_includes
from source_tree import SourceTreeTest


class CheckIncludesTest(SourceTreeTest):
    def check(self, manifest):
        path = self.root / "manifest.txt"
        path.write_text(manifest, encoding="utf-8")
        return check_includes.violations(self.root, check_includes.read_manifest(path))

    def manifest(self, *targets):
        """targets: (name, [files], [links], [passes])."""
        lines = []
        for name, files, links, passes in targets:
            lines.append(f"target\t{name}")
            lines += [f"source\t{self.root / file}" for file in files]
            lines += [f"links\t{item}" for item in links]
            lines += [f"passes\t{item}" for item in passes]
        return "\n".join(lines) + "\n"

    def test_linked_rooms_and_own_headers_pass(self):
        self.write("platform/text/Text.h")
        self.write("bar/Rule.h", '#include "platform/text/Text.h"\n')
        self.write("bar/Rule.cpp", '#include "bar/Rule.h"\n#include "ui_Rule.h"\n#include <QString>\n')
        manifest = self.manifest(
            ("yz_text", ["platform/text/Text.h"], [], []),
            ("yz_bar", ["bar/Rule.h", "bar/Rule.cpp"], ["yz_text", "Qt6::Core"], ["yz_text"]))
        self.assertEqual(self.check(manifest), [])

    def test_a_planted_cross_room_include_is_reported(self):
        self.write("platform/user/Windows.h")
        self.write("bar/Rule.cpp", '#include "platform/user/Windows.h"\n')
        manifest = self.manifest(
            ("yz_user", ["platform/user/Windows.h"], [], []),
            ("yz_bar", ["bar/Rule.cpp"], [], []))
        found = self.check(manifest)
        self.assertEqual(len(found), 1)
        self.assertIn("bar/Rule.cpp (yz_bar) includes platform/user/Windows.h of yz_user", found[0])

    def test_a_private_link_is_not_passed_on(self):
        self.write("platform/logging/Log.h")
        self.write("platform/vcl/Core.h")
        self.write("about/Cycle.cpp", '#include "platform/vcl/Core.h"\n#include "platform/logging/Log.h"\n')
        manifest = self.manifest(
            ("yz_logging", ["platform/logging/Log.h"], [], []),
            ("yz_vcl_core", ["platform/vcl/Core.h"], ["yz_logging"], ["$<LINK_ONLY:yz_logging>"]),
            ("yz_about", ["about/Cycle.cpp"], ["yz_vcl_core"], []))
        found = self.check(manifest)
        self.assertEqual(len(found), 1)
        self.assertIn("includes platform/logging/Log.h of yz_logging", found[0])

    def test_a_public_link_is_passed_on_through_every_step(self):
        self.write("platform/text/Text.h")
        self.write("search/Address.cpp", '#include "platform/text/Text.h"\n')
        self.write("tests/AddressTest.cpp", '#include "platform/text/Text.h"\n')
        manifest = self.manifest(
            ("yz_text", ["platform/text/Text.h"], [], []),
            ("yz_search", ["search/Address.cpp"], ["yz_text"], ["yz_text"]),
            ("yz_app", [], ["yz_search"], ["yz_search"]),
            ("test_address", ["tests/AddressTest.cpp"], ["yz_app"], []))
        self.assertEqual(self.check(manifest), [])

    def test_a_room_header_no_target_lists_is_reported(self):
        self.write("platform/x11/Loose.h")
        self.write("app/Main.cpp", '#include "platform/x11/Loose.h"\n')
        found = self.check(self.manifest(("yz_app", ["app/Main.cpp"], [], [])))
        self.assertEqual(len(found), 1)
        self.assertIn("no target of platform/x11/ lists", found[0])

    def test_files_outside_the_rooms_are_not_rooms(self):
        self.write("tests/unit/Fixture.h")
        self.write("tests/unit/SomeTest.cpp", '#include "tests/unit/Fixture.h"\n')
        manifest = self.manifest(("test_some", ["tests/unit/SomeTest.cpp"], [], []))
        self.assertEqual(self.check(manifest), [])


if __name__ == "__main__":
    unittest.main()
