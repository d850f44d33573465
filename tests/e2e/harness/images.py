"""Screenshots (ImageMagick's import) and reading their pixels (Pillow)."""

from pathlib import Path

from .prerequisites import require_programs

IMPORT = "/usr/bin/import"


def screenshot(session, path, window=None):
    """Saves a PNG of the root window (on Wayland, of the compositor's
    screen), or of one window's area (a Window or a window id)."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    if session.compositor and window is None:
        return session.compositor.screenshot(path)
    require_programs(IMPORT)
    target = "root" if window is None else str(getattr(window, "id", window))
    session.run([IMPORT, "-silent", "-window", target, "-depth", "8", f"PNG24:{path}"], timeout=60)
    return path


class PngImage:
    """A PNG file's pixels as RGB."""

    def __init__(self, path):
        # Imported here so that the programs which never read a picture (the
        # benchmarks, the demo) do not need Pillow.
        from PIL import Image
        with Image.open(path) as image:
            self._image = image.convert("RGB")
        self.width, self.height = self._image.size
        self._pixels = self._image.load()

    def pixel(self, x, y):
        """(r, g, b) at x, y."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel {x},{y} outside {self.width}x{self.height}")
        return self._pixels[x, y]

    def row(self, y):
        """Row y's pixels as packed RGB bytes, for comparing whole rows."""
        return self._image.crop((0, y, self.width, y + 1)).tobytes()


def pixel(path, x, y):
    return PngImage(path).pixel(x, y)
