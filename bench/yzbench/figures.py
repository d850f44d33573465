"""Measured series, targets and the Markdown table they make."""

import statistics
from dataclasses import dataclass, field

@dataclass
class Series:
    """The runs of one measured quantity of one program."""
    values: list = field(default_factory=list)
    failed: int = 0

    def add(self, value):
        if value is None:
            self.failed += 1
        else:
            self.values.append(value)

    @property
    def median(self):
        return statistics.median(self.values) if self.values else None


@dataclass
class Target:
    """What a figure should reach: a ratio to its reference at most `ratio`,
    or a median of ours at most `value` (in the row's unit)."""
    ratio: float = None
    value: float = None
    below: bool = False  # strictly below the limit

    def describe(self, unit):
        sign = "<" if self.below else "≤"
        if self.ratio is not None:
            return f"{sign} {self.ratio:g}×"
        return f"{sign} {self.value:g} {unit}"


@dataclass
class Row:
    figure: str
    unit: str
    ours: Series
    reference_name: str = ""
    reference: Series = None
    digits: int = 1
    note: str = ""
    target: Target = None

    def target_text(self):
        if self.target is None:
            return "—"
        measured = self.ratio() if self.target.ratio is not None else self.ours.median
        limit = self.target.ratio if self.target.ratio is not None else self.target.value
        if measured is None:
            verdict = "not measured"
        elif measured < limit or (measured == limit and not self.target.below):
            verdict = "met"
        else:
            verdict = "not met"
        return f"{self.target.describe(self.unit)}: {verdict}"

    def ratio(self):
        if self.reference is None or self.ours.median is None or self.reference.median is None:
            return None
        if self.reference.median == 0:
            return None
        return self.ours.median / self.reference.median


def fmt(series, digits):
    if series is None:
        return "—"
    if not series.values:
        return "not measured" + (f" ({series.failed} failed)" if series.failed else "")
    low, high = min(series.values), max(series.values)
    text = f"{series.median:.{digits}f} ({low:.{digits}f}–{high:.{digits}f})"
    if series.failed:
        text += f", {series.failed} failed"
    return text


def runs_text(row):
    ours = len(row.ours.values) + row.ours.failed
    if row.reference is None:
        return str(ours)
    return f"{ours} + {len(row.reference.values) + row.reference.failed}"


def table(rows):
    lines = ["| figure | unit | ours: median (min–max) | reference | reference: median (min–max) | ratio | target "
             "| runs |",
             "|---|---|---|---|---|---|---|---|"]
    for row in rows:
        ratio = row.ratio()
        if ratio is not None:
            ratio_text = f"{ratio:.2f}×"
        elif row.reference is not None and row.reference.median == 0:
            ratio_text = "— (reference 0)"
        else:
            ratio_text = "—"
        figure = row.figure + (f" ({row.note})" if row.note else "")
        lines.append(f"| {figure} | {row.unit} | {fmt(row.ours, row.digits)} | {row.reference_name or '—'} | "
                     f"{fmt(row.reference, row.digits)} | {ratio_text} | {row.target_text()} | {runs_text(row)} |")
    return "\n".join(lines)
