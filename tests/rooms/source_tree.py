"""A small source tree in a temporary folder, for the rooms checks' own tests."""

import tempfile
import unittest
from pathlib import Path


class SourceTreeTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = Path(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def write(self, relative, text=""):
        """Writes a file of the tree; returns its path."""
        path = self.root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
        return str(path)
