"""The bar's benchmarks, one module per section: start-up, memory and idle
cost (idle), a docked bar under window managers (docked), click to launcher
(click), the address rule (address) and growth. Each
section returns rows of figures (figures.Row); bench/run_bench.py runs them
and prints the table.

Every X program runs on a private Xvfb display from the end-to-end harness
(the package tests/e2e/harness, which must be importable: PYTHONPATH=tests/e2e).
"""
