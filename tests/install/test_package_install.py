"""Builds the Debian package from a build tree, unpacks it into a throw-away
root and starts the unpacked program from its menu entry's folder on a
private X server. The build folder is YZ_BUILD_DIR (set by CTest)."""

import configparser
import glob
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
from xml.etree import ElementTree

from harness import missing_programs, run_bar, source_dir, start_bar
from bar_layout import WIDTH, HEIGHT, CLOSE_BUTTON

DEADLINE = 60  # seconds; generous, since the machine may be busy


def package_owning(soname):
    found = subprocess.run(["dpkg", "-S", f"*/{soname}"], capture_output=True, text=True)
    return {line.split(":", 1)[0].split(":")[0] for line in found.stdout.splitlines()
            if line.rstrip().endswith("/" + soname)}


class PackageInstallTest(unittest.TestCase):
    def need_tools(self, *tools):
        missing = missing_programs(tools)
        self.assertTrue(not missing, f"missing tools {missing}: run scripts/install-deps.sh test package")

    def run_checked(self, *command, cwd=None):
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=600)
        self.assertTrue(done.returncode == 0,
                        f"{' '.join(command)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
        return done.stdout

    def build_package(self, build, folder):
        self.run_checked("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", folder)
        packages = glob.glob(os.path.join(folder, "*.deb"))
        self.assertTrue(len(packages) == 1, f"expected one .deb in {folder}, found {packages}")
        return packages[0]

    def check_control(self, package, binary):
        info = self.run_checked("dpkg-deb", "--info", package)
        print(info)
        fields = {}
        for field in ("Package", "Version", "Architecture", "Depends", "Maintainer", "Description"):
            fields[field] = self.run_checked("dpkg-deb", "--field", package, field).strip()
            self.assertTrue(fields[field], f"control field {field} is empty")
        depends = {entry.split("(")[0].split(":")[0].strip()
                   for group in fields["Depends"].split(",") for entry in group.split("|")}
        required = {"libqt6widgets6", "xdg-utils", "fonts-wqy-microhei"}
        needed = [line.split("[", 1)[1].rstrip("]") for line in
                  self.run_checked("readelf", "-d", binary).splitlines() if "(NEEDED)" in line]
        for soname in needed:
            owners = package_owning(soname)
            self.assertTrue(owners, f"no installed package ships {soname}")
            self.assertTrue(owners & depends, f"the binary needs {soname} ({', '.join(sorted(owners))}) "
                                              f"but Depends does not name it: {fields['Depends']}")
            if soname.startswith("libjpeg."):
                required.add("libjpeg62-turbo")
        self.assertTrue(required <= depends,
                        f"Depends lacks {sorted(required - depends)}: {fields['Depends']}")
        print(f"Depends covers {needed} and names {sorted(required)}")

    def png_size(self, path):
        with open(path, "rb") as file:
            head = file.read(24)
        self.assertTrue(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is no PNG")
        return struct.unpack(">II", head[16:24])

    def desktop_entry(self, root):
        entries = glob.glob(os.path.join(root, "usr", "**", "share", "applications", "*.desktop"),
                            recursive=True) + \
            glob.glob(os.path.join(root, "usr", "share", "applications", "*.desktop"))
        entries = sorted(set(entries))
        self.assertTrue(len(entries) == 1, f"expected one menu entry, found {entries}")
        parser = configparser.ConfigParser(interpolation=None, strict=True)
        parser.optionxform = str
        parser.read(entries[0], encoding="utf-8")
        return entries[0], parser["Desktop Entry"]

    def check_copyright(self, share, source):
        """The copyright file in Debian's machine-readable form, with LICENSE's text whole."""
        path = os.path.join(share, "doc", "yanzhou-search", "copyright")
        self.assertTrue(os.path.isfile(path), f"the package has no {path}")
        paragraphs = [paragraph.splitlines()
                      for paragraph in open(path, encoding="utf-8").read().split("\n\n")]
        self.assertTrue(paragraphs[0][0] ==
                        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                        f"the copyright file is not machine-readable: {paragraphs[0][0]!r}")
        files = next((p for p in paragraphs if p[0] == "Files: *"), None)
        self.assertTrue(files is not None and "License: Expat" in files and
                        any(line.startswith("Copyright: ") and len(line) > len("Copyright: ") for line in files),
                        f"no Files: * paragraph with a copyright and the Expat licence: {files}")
        standalone = next((p for p in paragraphs if p[0] == "License: Expat"), None)
        self.assertTrue(standalone is not None, "the Expat licence's text is missing")
        licence = open(os.path.join(source, "LICENSE"), encoding="utf-8").read()
        body = licence[licence.index("Permission is hereby granted"):].strip()
        text = [" " + line if line else " ." for line in body.splitlines()]
        self.assertTrue(standalone[1:] == text, "the licence text differs from LICENSE")
        print(f"{os.path.join('doc', 'yanzhou-search', 'copyright')}: DEP-5, Expat, the text of LICENSE")

    def check_screenshots(self, metainfo, source):
        """Each screenshot the metainfo shows is one of docs/screenshots/, which is
        what gets published under the screenshots' address."""
        component = ElementTree.parse(metainfo).getroot()
        images = [image.text.strip() for image in component.iterfind("screenshots/screenshot/image")]
        self.assertTrue(images, "the metainfo shows no screenshots")
        for image in images:
            self.assertTrue(image.startswith("https://"), f"screenshot {image} is not an https address")
            name = image.rsplit("/", 1)[-1]
            self.assertTrue(os.path.isfile(os.path.join(source, "docs", "screenshots", name)),
                            f"screenshot {image}: no {name} in docs/screenshots/")
        print(f"metainfo screenshots {[image.rsplit('/', 1)[-1] for image in images]} are in docs/screenshots/")

    def check_tree(self, root, source):
        path, entry = self.desktop_entry(root)
        self.run_checked("desktop-file-validate", path)
        share = os.path.dirname(os.path.dirname(path))
        metainfo = glob.glob(os.path.join(share, "metainfo", "*.metainfo.xml"))
        self.assertTrue(len(metainfo) == 1, f"expected one metainfo file in {share}, found {metainfo}")
        self.run_checked("appstreamcli", "validate", "--no-net", "--pedantic", metainfo[0])
        self.assertTrue("yanzhou-search.desktop" in open(metainfo[0], encoding="utf-8").read(),
                        "the metainfo does not name the menu entry as its launchable")
        self.check_screenshots(metainfo[0], source)

        for key in ("Exec", "TryExec", "Path", "Icon", "StartupWMClass"):
            self.assertTrue(entry.get(key), f"the menu entry has no {key}")
        executable = root + entry["Exec"].split()[0]
        self.assertTrue(entry["Exec"].startswith("/") and os.access(executable, os.X_OK),
                        f"Exec={entry['Exec']} is not an executable in the package")
        self.assertTrue(root + entry["TryExec"] == executable, "TryExec and Exec differ")
        data = root + entry["Path"]
        self.assertTrue(os.path.isdir(data), f"Path={entry['Path']} is not a folder in the package")
        for logo in ("logo1.bmp", "logo2.bmp"):
            if os.path.exists(os.path.join(source, "data", logo)):
                self.assertTrue(os.path.isfile(os.path.join(data, logo)), f"{logo} is not in {entry['Path']}")

        self.check_copyright(share, source)

        icons = glob.glob(os.path.join(share, "icons", "hicolor", "*", "apps", entry["Icon"] + ".png"))
        self.assertTrue(icons, f"no icon named {entry['Icon']} in the hicolor theme")
        for icon in icons:
            folder = icon.split(os.sep)[-3]
            width, height = self.png_size(icon)
            self.assertTrue(folder == f"{width}x{height}", f"{icon} is {width}x{height}")
        sizes = sorted(int(icon.split(os.sep)[-3].split("x")[0]) for icon in icons)
        self.assertTrue({16, 32, 48, 256} <= set(sizes), f"icon sizes {sizes} lack one of 16, 32, 48, 256")
        print(f"menu entry {path[len(root):]}: Exec, Path and icons {sizes} are in the package")
        return entry, executable, data

    def check_runs(self, entry, executable, data):
        session, bar, window = start_bar(self, program=executable, cwd=data, timeout=DEADLINE, size=(1600, 900))
        area = window.geometry()
        self.assertTrue((area.width, area.height) == (WIDTH, HEIGHT),
                        f"the bar's window measures {area.width}x{area.height}")
        self.assertTrue(os.readlink(f"/proc/{bar.pid}/cwd") == os.path.realpath(data),
                        "the bar does not run in its data folder")
        wm_class = window.wm_class()
        self.assertTrue(wm_class is not None and wm_class[-1] == entry["StartupWMClass"],
                        f"WM_CLASS {wm_class} does not match StartupWMClass")
        print(f"bar {bar.pid}: window {window} mapped at {area}, WM_CLASS {wm_class}")
        # Started again from the menu, it hands over to the running bar.
        second = run_bar(session, executable, cwd=data)
        status = second.wait(DEADLINE)
        self.assertTrue(status == 0, f"the second start exited with status {status}:\n{second.stderr}")
        self.assertTrue(bar.running(), "the second start ended the running bar")
        print(f"second start {second.pid} handed over to bar {bar.pid}, status 0")
        window.click(*CLOSE_BUTTON)
        status = bar.wait(DEADLINE)
        self.assertTrue(status == 0, f"the bar exited with status {status}:\n{bar.stderr}")
        print(f"bar {bar.pid} closed by its close button, status 0")

    def test_the_package_unpacks_whole_and_its_program_runs_from_the_menu_entry(self):
        build = os.path.abspath(os.environ["YZ_BUILD_DIR"])
        source = str(source_dir())
        self.need_tools("cpack", "dpkg-deb", "dpkg-shlibdeps", "file", "readelf", "desktop-file-validate",
                        "appstreamcli", "Xvfb", "xauth", "xdotool", "xprop", "xwininfo")
        folder = tempfile.mkdtemp(prefix="yz-package-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        package = self.build_package(build, os.path.join(folder, "out"))
        root = os.path.join(folder, "root")
        self.run_checked("dpkg", "-x", package, root)
        entry, executable, data = self.check_tree(root, source)
        self.check_control(package, executable)
        if shutil.which("apt-get"):
            print(self.run_checked("apt-get", "install", "--simulate", "--no-install-recommends", package))
        self.check_runs(entry, executable, data)


if __name__ == "__main__":
    unittest.main()
