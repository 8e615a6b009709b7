"""The summary of bench/floor.sh: medians and the ratios its aims are about.

Usage: floor_summary.py OUT_DIR T OPTIONS_AT SIZE...
Reads OUT_DIR/floor-SIZE.json (hyperfine), OUT_DIR/in-proc-SIZE.txt and,
with SMALL (N...) in the environment, OUT_DIR/floor-small.json; prints
markdown.
"""
import json
import os
import sys


def medians(out_dir, name):
    with open(f"{out_dir}/floor-{name}.json") as f:
        return {r["command"]: r["median"] * 1000 for r in json.load(f)["results"]}


def in_proc(out_dir, size):
    with open(f"{out_dir}/in-proc-{size}.txt") as f:
        return int(f.read())


def main():
    out_dir, top, options_at = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    sizes = sys.argv[4:]
    runs = {s: medians(out_dir, s) for s in sizes}
    threads = sorted({1, 2, 4, top})
    plain = "quorvel -n 10"

    print("## quorvel -n 10 against the floor (medians, ms)\n")
    print("| load | in /proc | quorvel -n 10 | "
          + " | ".join(f"-t {t}" for t in threads)
          + f" | quorvel / -t {top} | quorvel / -t 1 |")
    print("|---:|---:|---:|" + "---:|" * len(threads) + "---:|---:|")
    for s in sizes:
        m = runs[s]
        floors = [m[f"fstatat_loop -t {t}"] for t in threads]
        print(f"| {s} | {in_proc(out_dir, s)} | {m[plain]:.2f} | "
              + " | ".join(f"{v:.2f}" for v in floors)
              + f" | {m[plain] / m[f'fstatat_loop -t {top}']:.2f}"
              + f" | {m[plain] / m['fstatat_loop -t 1']:.2f} |")

    print("\n## Threads of the floor: -t 1 / -t k (above 1: the threads pay)\n")
    print("| in /proc | " + " | ".join(f"-t {t} (processes a thread)" for t in threads[1:]) + " |")
    print("|---:|" + "---:|" * (len(threads) - 1))
    for s in sizes:
        m, n = runs[s], in_proc(out_dir, s)
        cells = [f"{m['fstatat_loop -t 1'] / m[f'fstatat_loop -t {t}']:.2f} ({n // t})"
                 for t in threads[1:]]
        print(f"| {n} | " + " | ".join(cells) + " |")

    small = os.environ.get("SMALL", "").split()
    if small:
        m = medians(out_dir, "small")
        print("\n## Small tables: the first N processes only, -t 1 / -t k (median of -t 1 in ms)\n")
        print("| N | -t 1 | " + " | ".join(f"-t {t} (processes a thread)" for t in threads[1:]) + " |")
        print("|---:|---:|" + "---:|" * (len(threads) - 1))
        for n in small:
            one = m[f"fstatat_loop -n {n} -t 1"]
            cells = [f"{one / m[f'fstatat_loop -n {n} -t {t}']:.2f} ({int(n) // t})" for t in threads[1:]]
            print(f"| {n} | {one:.2f} | " + " | ".join(cells) + " |")

    if options_at in runs:
        m = runs[options_at]
        print(f"\n## The options at {options_at} processes (medians, ms; aim: within 1.5x of plain)\n")
        print("| command | median | against quorvel -n 10 |")
        print("|---|---:|---:|")
        for command, median in m.items():
            if command.startswith("quorvel"):
                print(f"| `{command}` | {median:.2f} | {median / m[plain]:.2f} |")


main()
