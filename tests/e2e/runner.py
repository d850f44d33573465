"""Runs one end-to-end test script for CTest.

    PYTHONPATH=<this folder>:<the script's folder> /usr/bin/python3 runner.py test_something.py

Like `python3 -m unittest -v`, plus: each test's time, every skip with its
reason in a closing list, and exit status 77 (CTest's SKIP_RETURN_CODE for
these tests) when every test was skipped, so CTest shows "Skipped" instead of
"Passed" for a script that ran nothing. No test at all is a failure.
"""

import importlib.util
import signal
import sys
import time
import unittest
from pathlib import Path

SKIPPED_ALL = 77


class TimedResult(unittest.TextTestResult):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.timings = []

    def startTest(self, test):
        self._started = time.monotonic()
        super().startTest(test)

    def stopTest(self, test):
        self.timings.append((test.id(), time.monotonic() - self._started))
        super().stopTest(test)


def _terminate(signum, frame):
    # Unwinds the running test, so its X session is stopped on the way out.
    raise SystemExit(f"stopped by signal {signum}")


def main(argv):
    if len(argv) != 2:
        print("usage: runner.py <test_script.py>", file=sys.stderr)
        return 2
    script = Path(argv[1]).resolve()
    signal.signal(signal.SIGTERM, _terminate)
    spec = importlib.util.spec_from_file_location(script.stem, script)
    module = importlib.util.module_from_spec(spec)
    sys.modules[script.stem] = module
    spec.loader.exec_module(module)
    suite = unittest.defaultTestLoader.loadTestsFromModule(module)
    runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=TimedResult)
    result = runner.run(suite)

    print("\ntimings:")
    for name, seconds in result.timings:
        print(f"  {seconds:7.2f} s  {name}")
    if result.skipped:
        print("\nskipped:")
        for test, reason in result.skipped:
            print(f"  {test.id()}: {reason}")
    sys.stdout.flush()

    if result.testsRun == 0:
        print(f"{script.name}: no tests found", file=sys.stderr)
        return 1
    if not result.wasSuccessful():
        return 1
    if len(result.skipped) == result.testsRun:
        print(f"{script.name}: every test was skipped")
        return SKIPPED_ALL
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
