"""Figures of the Python package (a benchmark, not a test): per 300-dpi page the library call
alone, segment_packed, segment on a boolean array and on a PIL image, segment_file; Python
threads 1/2/4/8 on preloaded pages; blockseg.dask on a batch of pages with 1, 2 and 4 workers
against the command's -j.

    PYTHONPATH=build/python python3 bench/python_bench.py --command build/tools/blockseg/blockseg \\
        --report bench/PYTHON_RESULTS.md

Medians of repeated runs; the machine's other load shows in them, so compare figures of one run.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import numpy as np
from PIL import Image

import blockseg
from blockseg import _core

ROOT = Path(__file__).resolve().parents[1]
SAMPLE = ROOT / "examples" / "sample.png"
DPI = 300
THREAD_COUNTS = (1, 2, 4, 8)
WORKER_COUNTS = (1, 2, 4)


def interleaved_medians(calls, repeats):
    """The median time of one call of each of `calls`, measured round by round (each call once per
    round, after one round to warm up), so that a change of the machine's load meets all alike."""
    times = [[] for _ in calls]
    for round_ in range(repeats + 1):
        for i, call in enumerate(calls):
            start = time.perf_counter()
            call()
            if round_:
                times[i].append(time.perf_counter() - start)
    return [statistics.median(t) for t in times]


def per_call_figures(repeats):
    ink = np.asarray(Image.open(SAMPLE).convert("1")) == 0
    height, width = ink.shape
    packed = np.packbits(ink, axis=1)
    pil = Image.fromarray(~ink)
    calls = [
        ("library call alone (local_topdown on packed rows)",
         lambda: _core.time_library_call(packed, width, DPI, 1)),
        ("segment_packed(rows, width, dpi)", lambda: blockseg.segment_packed(packed, width, DPI)),
        ("segment_packed, then page.blocks read", lambda: blockseg.segment_packed(packed, width, DPI).blocks),
        ("segment(bool array)", lambda: blockseg.segment(ink, DPI)),
        ("segment(bool array, level='regions')", lambda: blockseg.segment(ink, DPI, level="regions")),
        ("segment(PIL image of mode '1')", lambda: blockseg.segment(pil, DPI)),
        ("segment_file(sample.png)", lambda: blockseg.segment_file(SAMPLE)),
        ("segment_file(sample.png, deskew=False)", lambda: blockseg.segment_file(SAMPLE, deskew=False)),
    ]
    # Each call is timed in rounds with the library call, which so meets the same caches and load.
    library_call = calls[0][1]
    pairs = [interleaved_medians([library_call, call], repeats) for _, call in calls[1:]]
    library = statistics.median(p[0] for p in pairs)
    rows = [(calls[0][0], library, 1.0)] + [(name, p[1], p[1] / p[0]) for (name, _), p in zip(calls[1:], pairs)]
    lines = [f"Page: examples/sample.png, {width} x {height} pixels at {DPI} dpi, "
             f"{len(blockseg.segment(ink, DPI).blocks)} blocks; medians of {repeats} rounds, each round one library "
             "call and one call of the row's kind.", "",
             "| call | ms per page | against the library call of the same rounds |", "|---|---|---|"]
    for name, seconds, ratio in rows:
        lines.append(f"| {name} | {seconds * 1e3:.3f} | {ratio:.2f} x |")
    return lines, (ink, packed, width)


def thread_figures(ink, packed, width, calls_per_thread):
    """Pages per second of 1, 2, 4 and 8 threads and the processor time each page took, for the
    bindings and for the library call alone from the same threads (which holds no interpreter lock
    while it works): where both fall short of the thread count alike, the machine had no more free
    cores to give."""
    calls = (("segment(bool array)", lambda: blockseg.segment(ink, DPI)),
             ("segment_packed", lambda: blockseg.segment_packed(packed, width, DPI)),
             ("library call alone", lambda: _core.time_library_call(packed, width, DPI, 1)))
    header = " | ".join(f"{name} pages/s | speed-up | CPU ms per page" for name, _ in calls)
    lines = [f"| threads | {header} |", "|---|" + "---|" * (3 * len(calls))]
    base = {}
    for count in THREAD_COUNTS:
        cells = []
        for name, call in calls:
            def work():
                for _ in range(calls_per_thread):
                    call()
            best, best_cpu = float("inf"), 0.0
            for _ in range(3):
                threads = [threading.Thread(target=work) for _ in range(count)]
                start, cpu = time.perf_counter(), time.process_time()
                for t in threads:
                    t.start()
                for t in threads:
                    t.join()
                wall = time.perf_counter() - start
                if wall < best:
                    best, best_cpu = wall, time.process_time() - cpu
            pages = count * calls_per_thread
            rate = pages / best
            base.setdefault(name, rate)
            cells += [f"{rate:.0f}", f"{rate / base[name]:.2f} x", f"{best_cpu / pages * 1e3:.3f}"]
        lines.append(f"| {count} | " + " | ".join(cells) + " |")
    return lines


def dask_figures(command, pages):
    from distributed import Client, LocalCluster
    import blockseg.dask

    folder = Path(tempfile.mkdtemp(prefix="blockseg-bench-"))
    try:
        inputs = folder / "in"
        inputs.mkdir()
        paths = []
        for i in range(pages):
            path = inputs / f"p{i:04d}.png"
            shutil.copyfile(SAMPLE, path)
            paths.append(str(path))
        listing = folder / "list.txt"
        listing.write_text("\n".join(paths) + "\n")
        lines = [f"{pages} copies of the sample page, each written as its JSON document into a folder; best of 2 "
                 "runs, the cluster started beforehand.", "",
                 "| workers or -j | blockseg.dask s | pages/s | command -j s | pages/s |", "|---|---|---|---|---|"]
        for count, keep in [(c, True) for c in WORKER_COUNTS] + [(2, False)]:
            with LocalCluster(n_workers=count, threads_per_worker=1, processes=True, host="127.0.0.1",
                              dashboard_address=None) as cluster, Client(cluster) as client:
                blockseg.dask.segment_files(client, paths[:count * 2], chunk=1, output_dir=folder / "warm",
                                            keep_buffers=keep)
                dask_best = float("inf")
                for _ in range(2):
                    out = folder / "dask"
                    shutil.rmtree(out, ignore_errors=True)
                    start = time.perf_counter()
                    blockseg.dask.segment_files(client, paths, chunk=25, output_dir=out, keep_buffers=keep)
                    dask_best = min(dask_best, time.perf_counter() - start)
            command_best = float("inf")
            for _ in range(2):
                out = folder / "command"
                shutil.rmtree(out, ignore_errors=True)
                start = time.perf_counter()
                subprocess.run([command, "-q", "-j", str(count), "-o", f"{out}/", "--files-from", str(listing)],
                               check=True)
                command_best = min(command_best, time.perf_counter() - start)
            label = str(count) if keep else f"{count}, workers' allocator as Dask sets it"
            lines.append(f"| {label} | {dask_best:.2f} | {pages / dask_best:.0f} | {command_best:.2f} | "
                         f"{pages / command_best:.0f} |")
        return lines
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--command", help="the blockseg command, for the batch comparison")
    parser.add_argument("--report", help="write the figures to this Markdown file as well")
    parser.add_argument("--repeats", type=int, default=200, help="calls per per-call figure")
    parser.add_argument("--thread-calls", type=int, default=200, help="calls per thread")
    parser.add_argument("--pages", type=int, default=200, help="pages of the Dask batch")
    parser.add_argument("--no-dask", action="store_true", help="leave out the Dask figures")
    args = parser.parse_args()

    lines = ["# Python package: figures", "",
             f"blockseg {blockseg.__version__}, Python {sys.version.split()[0]}, numpy {np.__version__}, "
             f"{os.cpu_count()} processors, load average {os.getloadavg()[0]:.1f} at the start.", "",
             "## One page, one call", ""]
    per_call, (ink, packed, width) = per_call_figures(args.repeats)
    lines += per_call
    lines += ["", "## Python threads on preloaded pages", "",
              f"Each thread segments the same preloaded page {args.thread_calls} times; best of 3 rounds. The last "
              "columns call the library alone from the same threads: what the machine gives at that load; "
              "CPU ms per page is the process's processor time divided by the pages.", ""]
    lines += thread_figures(ink, packed, width, args.thread_calls)
    if not args.no_dask and args.command:
        lines += ["", "## A batch on Dask against the command", ""]
        lines += dask_figures(args.command, args.pages)
    text = "\n".join(lines) + "\n"
    print(text)
    if args.report:
        Path(args.report).write_text(text)


if __name__ == "__main__":
    main()
