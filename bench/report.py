#!/usr/bin/env python3
"""Prints the figures of benchmark runs (Google Benchmark's JSON output), each beside its baseline.

    report.py BASELINES.tsv RUN.json...
    report.py --repetitions BASELINES.tsv PROGRAM     how many repetitions the table asks of a program

Every row of bench/baselines.tsv names a benchmark and the figure that is its own; the report prints that
figure, the baseline's figure of the same run, the ratio, the target and whether it was met. A benchmark
that has no row is printed as such: no figure is guessed for it. Repetitions of one benchmark are
summarised by their median, except counters named max_..., which keep the largest repetition. The ratio to
a counter of the same run is the median of the repetitions' own ratios: each repetition measured the pair
under one load. A benchmark of which any repetition failed has no figure: the report says in how many it
failed, and its targets, and those of the benchmarks it is the baseline of, are not met.

A line "@repetitions PROGRAM N" of the table says how many interleaved repetitions scripts/bench runs of a
program: enough that consecutive runs on a quiet machine agree on every verdict.
"""

import json
import re
import statistics
import sys

# Figures where less is better: the ratio is then baseline over figure, and a goal is an upper bound.
TIME_SUFFIXES = ("_us", "_ms")
# Parts of a run's name that say how it was run, not what it measures.
RUN_PARTS = re.compile(r"^(iterations|repeats):\d+$")
NO_ROW = "no row in baselines.tsv"
EACH_REPETITION = "each repetition"  # a summary's key: the runs it summarises
NO_BASELINE = "no baseline"


class Row:
    """One row of the baselines table."""

    def __init__(self, name, baseline, figure, target, goal):
        self.name = name
        self.figure = figure
        self.target = float(target) if target else None
        self.goal = goal
        # "-": none; ":counter": a counter of the same run, measured in turn with the figure; else a benchmark
        # of the same program, whose same figure is the baseline.
        self.baseline_counter = baseline[1:] if baseline.startswith(":") else ""
        self.baseline_name = "" if baseline in ("", "-") or self.baseline_counter else baseline


REPETITIONS = "@repetitions"
DEFAULT_REPETITIONS = 3


def read_repetitions(path):
    """The table's repetitions of each program it names."""
    counts = {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            fields = line.split()
            if not fields or fields[0] != REPETITIONS:
                continue
            if len(fields) != 3 or not fields[2].isdigit() or int(fields[2]) < 1:
                raise SystemExit(f"{path}:{number}: expected {REPETITIONS} PROGRAM N, N at least 1")
            counts[fields[1]] = int(fields[2])
    return counts


def read_baselines(path):
    """The rows of the table in order, several per benchmark when it has several figures."""
    rows = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            if not line.strip() or line.startswith(("#", "@")):
                continue
            fields = [field.strip() for field in line.rstrip("\n").split("\t")]
            fields += [""] * (5 - len(fields))
            name, baseline, figure, target, goal = fields[:5]
            if not figure:
                raise SystemExit(f"{path}:{number}: {name} names no figure")
            if goal and not re.match(r"^(>=|<=)[0-9,.]+$", goal):
                raise SystemExit(f"{path}:{number}: goal {goal!r} is not >=N or <=N")
            rows.append(Row(name, baseline, figure, target, goal))
    return rows


def lower_is_better(figure):
    return figure == "real_time" or figure.endswith(TIME_SUFFIXES)


def figure_of(run, figure):
    """The run's value of the figure; real_time in the unit the run printed."""
    value = run.get(figure) if run else None
    return float(value) if isinstance(value, (int, float)) and not isinstance(value, bool) else None


def short_name(name):
    """The name without the parts that say how often it ran."""
    return "/".join(part for part in name.split("/") if not RUN_PARTS.match(part))


def base_name(name):
    return name.split("/", 1)[0]


def summarise(runs):
    summary = dict(runs[0])
    for key, value in runs[0].items():
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            values = [float(run[key]) for run in runs if key in run]
            summary[key] = max(values) if key.startswith("max_") else statistics.median(values)
    summary["repetitions"] = len(runs)
    summary[EACH_REPETITION] = runs
    return summary


def runs_by_name(path):
    """Every benchmark of one program's run in order, each a dict of its summarised figures."""
    grouped = {}
    with open(path, encoding="utf-8") as output:
        document = json.load(output)
    for run in document.get("benchmarks", []):
        if run.get("run_type", "iteration") != "iteration":
            continue
        name = run.get("run_name", run["name"])
        if run.get("error_occurred"):
            grouped.setdefault(name, []).append({"error": run.get("error_message", "failed")})
        else:
            grouped.setdefault(name, []).append(run)
    merged = {}
    for name, runs in grouped.items():
        failed = [run for run in runs if "error" in run]
        if failed:
            # The repetitions that came through are not the benchmark: it failed in the others.
            merged[name] = {"error": failed[0]["error"], "failed_repetitions": len(failed), "repetitions": len(runs)}
        else:
            merged[name] = summarise(runs)
    return merged


def find_run(runs, name):
    """The run the table's name means: the same name, without its run parts, or its first part."""
    for match in (lambda full: full == name, lambda full: short_name(full) == name,
                  lambda full: base_name(full) == name):
        for full, run in runs.items():
            if match(full):
                return run
    return None


def rows_for(name, table):
    """The table's rows of a benchmark run under this name."""
    for key in (name, short_name(name), base_name(name)):
        found = [row for row in table if row.name == key]
        if found:
            return found
    return []


def goal_met(value, goal):
    """Whether the figure meets a goal written as >=N or <=N (N may hold thousands separators)."""
    number = float(goal[2:].replace(",", ""))
    return value >= number if goal.startswith(">=") else value <= number


def format_value(value, figure, run):
    if value is None:
        return "-"
    unit = run.get("time_unit", "") if figure == "real_time" and run else ""
    if abs(value) >= 1000:
        text = f"{value:,.0f}"
    elif abs(value) >= 10:
        text = f"{value:.1f}"
    else:
        text = f"{value:.3g}"
    return f"{text} {unit}".strip()


def ratio_of(value, baseline_value, figure):
    return baseline_value / value if lower_is_better(figure) else value / baseline_value


def paired_ratio(run, row):
    """The median of the repetitions' own ratios of a figure to its counter baseline: each repetition timed
    the two in turn, under one load, which the medians of the two figures taken apart do not keep."""
    ratios = []
    for repetition in run.get(EACH_REPETITION, [run]):
        value = figure_of(repetition, row.figure)
        baseline_value = figure_of(repetition, row.baseline_counter)
        if not value or not baseline_value:
            return None
        ratios.append(ratio_of(value, baseline_value, row.figure))
    return statistics.median(ratios)


def failure_text(run):
    """What failed, and in how many of the benchmark's repetitions."""
    return f"error in {run['failed_repetitions']} of {run['repetitions']} repetitions: {run['error']}"


def report_row(name, run, row, runs):
    """The printed cells of one figure of a benchmark and whether each of its targets was met."""
    if "error" in run:
        return (name, row.figure, failure_text(run), "", "", "", "", "not met" if row.target or row.goal else ""), \
            bool(row.target or row.goal)
    value = figure_of(run, row.figure)
    if row.baseline_counter:
        baseline_label = ":" + row.baseline_counter
        baseline_run = run
        baseline_value = figure_of(run, row.baseline_counter)
    elif row.baseline_name:
        baseline_label = row.baseline_name
        baseline_run = find_run(runs, row.baseline_name)
        if baseline_run and "error" in baseline_run:
            baseline_run = None
        baseline_value = figure_of(baseline_run, row.figure)
    else:
        baseline_label, baseline_run, baseline_value = NO_BASELINE, None, None
    ratio = None
    if row.baseline_counter:
        ratio = paired_ratio(run, row)
    elif value and baseline_value:
        ratio = ratio_of(value, baseline_value, row.figure)
    wanted = []
    met = []
    if row.target is not None:
        wanted.append(f"ratio >={row.target:g}")
        met.append(None if ratio is None else ratio >= row.target)
    if row.goal:
        wanted.append(row.goal)
        met.append(None if value is None else goal_met(value, row.goal))
    if not wanted:
        verdict = ""
    elif None in met:
        verdict = "no figure"
    else:
        verdict = "met" if all(met) else "not met"
    baseline_unit_figure = row.baseline_counter or row.figure
    return (name, row.figure, format_value(value, row.figure, run), baseline_label,
            format_value(baseline_value, baseline_unit_figure, baseline_run),
            "-" if ratio is None else f"{ratio:.2f}", "; ".join(wanted), verdict), verdict in ("not met", "no figure")


def main(argv):
    if len(argv) == 4 and argv[1] == "--repetitions":
        print(read_repetitions(argv[2]).get(argv[3], DEFAULT_REPETITIONS))
        return 0
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    table = read_baselines(argv[1])
    lines = [("benchmark", "figure", "ours", "baseline", "baseline's", "ratio", "runs", "target", "")]
    missed = 0
    # A baseline is looked for in the same program's run only: programs may share benchmark names.
    for path in argv[2:]:
        runs = runs_by_name(path)
        for name, run in runs.items():
            rows = rows_for(name, table)
            repetitions = str(run.get("repetitions", 1))
            if not rows:
                lines.append((name, "-", "-", NO_ROW, "", "", repetitions, "", ""))
                continue
            for row in rows:
                line, miss = report_row(name, run, row, runs)
                lines.append(line[:6] + (repetitions,) + line[6:])
                missed += miss
    widths = [max(len(line[i]) for line in lines) for i in range(len(lines[0]))]
    for line in lines:
        print("  ".join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip())
    if missed:
        print(f"{missed} target(s) not met")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
