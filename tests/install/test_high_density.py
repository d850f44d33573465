"""The bar at a scale factor of 2 on a private X server: the window measures
twice its size in device pixels, every skin graphic is drawn whole at its
place from its twice-sized picture (not the scale-1 one pixel-doubled, which
would leave the skin blocky beside crisp texts), and the edit and engine
boxes fill their places
without spilling over the picture around them. Needs YZ_BAR (set by CTest
when the build has yanzhou-search)."""

import io
import time
import unittest

from PIL import Image

from harness import missing_programs, screenshot, screenshot_dir, source_dir, start_bar
from bar_layout import LEFT, START_TOP, WIDTH, HEIGHT

DEADLINE = 60  # seconds; generous, since the machine may be busy
SCALE = 2
# Declared places (client coordinates) of the controls.
SKIN_BUTTONS = {  # name: (rect, strip graphic at scale 2)
    "SkinButton1": ((264, 14, 80, 32), "search@2x.bmp"),
    "SkinButton2": ((320, -2, 15, 15), "small@2x.bmp"),
    "SkinButton3": ((336, 0, 13, 13), "close@2x.bmp"),
}
BOXES = {"Edit1": (88, 20, 169, 21), "ComboBox1": (8, 20, 73, 21)}
LABEL = (6, 0, 200, 13)


def rgb_rows(source):
    """An image's pixels (a file name or a file object) as rows of (r, g, b)."""
    with Image.open(source) as image:
        rgb = image.convert("RGB")
    pixels, width = list(rgb.getdata()), rgb.width
    return [pixels[y * width:(y + 1) * width] for y in range(rgb.height)]


def grab(session, window):
    """The window's pixels as rows of (r, g, b)."""
    ppm = session.run(["import", "-window", str(window.id), "-depth", "8", "ppm:-"], timeout=DEADLINE).stdout
    return rgb_rows(io.BytesIO(ppm))


def device(rect):
    x, y, w, h = rect
    return (x * SCALE, y * SCALE, w * SCALE, h * SCALE)


def inside(rect, x, y):
    return rect[0] <= x < rect[0] + rect[2] and rect[1] <= y < rect[1] + rect[3]


def problems_in(shot, skin):
    """What is wrong with the screenshot, or an empty list."""
    problems = []
    height, width = len(shot), len(shot[0])
    if (width, height) != (WIDTH * SCALE, HEIGHT * SCALE):
        return [f"the screenshot measures {width}x{height}"]
    base = skin["base@2x.bmp"]
    buttons = {name: (device(rect), graphic, rect) for name, (rect, graphic) in SKIN_BUTTONS.items()}
    boxes = {name: device(rect) for name, rect in BOXES.items()}
    label = device(LABEL)
    wrong_background, wrong_face = 0, {name: 0 for name in buttons}
    differs = {name: [] for name in boxes}
    for y in range(height):
        for x in range(width):
            pixel = shot[y][x]
            button = next((name for name, (rect, _, _) in buttons.items() if inside(rect, x, y)),
                          None)
            if button:
                rect, graphic, declared = buttons[button]
                # Face 0 of the strip, one of its pixels to each device pixel.
                if pixel != skin[graphic][y - rect[1]][x - rect[0]]:
                    wrong_face[button] += 1
                continue
            box = next((name for name, rect in boxes.items() if inside(rect, x, y)), None)
            background = base[y][x]
            if box:
                if pixel != background:
                    differs[box].append((x, y))
            elif not inside(label, x, y) and pixel != background:
                wrong_background += 1
    if wrong_background:
        problems.append(f"{wrong_background} pixels outside the controls differ from the "
                        "twice-sized background")
    problems += [f"{name}: {count} pixels differ from its twice-sized face"
                 for name, count in wrong_face.items() if count]
    for name, points in differs.items():
        x, y, w, h = boxes[name]
        if not points:
            problems.append(f"{name} is not drawn")
            continue
        left, right = min(p[0] for p in points), max(p[0] for p in points)
        top, bottom = min(p[1] for p in points), max(p[1] for p in points)
        if (left, top, right, bottom) != (x, y, x + w - 1, y + h - 1):
            problems.append(f"{name} covers {left},{top}..{right},{bottom} instead of its "
                            f"place {x},{y}..{x + w - 1},{y + h - 1}")
    # The engine box shows its text, "百度", in dark strokes.
    x, y, w, h = boxes["ComboBox1"]
    dark = sum(1 for row in shot[y:y + h] for pixel in row[x:x + w] if sum(pixel) < 300)
    if dark < 20:
        problems.append("the engine box shows no text")
    return problems


class HighDensityTest(unittest.TestCase):
    def test_at_scale_2_the_graphics_are_whole_and_twice_sized_and_the_boxes_in_place(self):
        missing = missing_programs(["Xvfb", "xauth", "xdotool", "xprop", "xwininfo", "import"])
        self.assertFalse(missing, f"missing tools {missing}: run scripts/install-deps.sh test")
        skin_folder = source_dir() / "app" / "skin"
        skin = {name: rgb_rows(skin_folder / name)
                for name in ("base@2x.bmp", "search@2x.bmp", "small@2x.bmp", "close@2x.bmp")}
        session, bar, window = start_bar(self, extra_env={"QT_SCALE_FACTOR": str(SCALE)}, timeout=DEADLINE,
                                         size=(1600, 900))
        area = window.geometry()
        geometry = (area.x, area.y, area.width, area.height)
        print(f"window {window} at {geometry} device pixels")
        self.assertEqual(geometry, (LEFT * SCALE, START_TOP * SCALE, WIDTH * SCALE, HEIGHT * SCALE),
                         f"the window lies at {geometry}")
        # Painting follows mapping; look again until the picture is right.
        problems = ["no screenshot"]
        end = time.monotonic() + DEADLINE
        while problems and time.monotonic() < end:
            shot = grab(session, window)
            problems = problems_in(shot, skin)
        folder = screenshot_dir()
        if folder:
            screenshot(session, folder / "bar-scale2.png", window=window)
            print(f"screenshot: {folder / 'bar-scale2.png'}")
        self.assertFalse(problems, "; ".join(problems))
        self.assertTrue(bar.running(), "the bar exited")
        print("layout holds at scale 2: graphics whole and twice-sized, boxes in place")


if __name__ == "__main__":
    unittest.main()
