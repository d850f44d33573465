"""Builds the Debian package as `make package` does (the package preset: a
release build installing under /usr) in a throw-away folder, and has lintian,
Debian's own checker, look at it: no error and no warning. The test build's
package installs under /usr/local, where Debian's rules cannot apply."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import missing_programs, source_dir


class PackageLintianTest(unittest.TestCase):
    def run_checked(self, *command, cwd=None):
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0,
                         f"{' '.join(command)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
        return done.stdout

    def make_package(self, folder):
        build = os.path.join(folder, "build")
        self.run_checked("cmake", "--preset", "package", "-B", build, cwd=str(source_dir()))
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        self.run_checked("cmake", "--build", build, "--parallel", jobs)
        out = os.path.join(folder, "out")
        self.run_checked("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out)
        packages = glob.glob(os.path.join(out, "*.deb"))
        self.assertEqual(len(packages), 1, f"expected one .deb in {out}, found {packages}")
        return packages[0]

    def test_lintian_finds_no_errors_or_warnings_in_the_package(self):
        missing = missing_programs(("cmake", "cpack", "dpkg-deb", "dpkg-shlibdeps", "file", "lintian"))
        self.assertFalse(missing, f"missing tools {missing}: run scripts/install-deps.sh test package")
        folder = tempfile.mkdtemp(prefix="yz-lintian-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        package = self.make_package(folder)
        # A tag the package overrides says why in its override file.
        done = subprocess.run(["lintian", "--fail-on", "error,warning", package],
                              capture_output=True, text=True, timeout=600)
        print(done.stdout)
        self.assertEqual(done.returncode, 0,
                         f"lintian finds errors or warnings in {os.path.basename(package)}:\n"
                         f"{done.stdout}{done.stderr}")


if __name__ == "__main__":
    unittest.main()
