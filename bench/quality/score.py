#!/usr/bin/env python3
"""score.py - how well blocks or regions serve a reader, measured against pages with layout truth.

    score_page()      every count of one page for one answer (blocks or regions)
    summarise()       the ratios of counts summed over pages
    load_answer()     a page's text and non-text rectangles and their reading order from blockseg's JSON
    load_truth()      a page's truth, with the corrected reading order where one is recorded
    main()            score every page of pages.tsv, write RESULTS.md, draw the worst pages

Rectangles here are [left, top, right, bottom) in page pixels, right and bottom one past the last
pixel, as in the truth; blockseg's inclusive rectangles are converted on reading.  Standard library
only, so that any Python 3 runs it.
"""

import argparse
import json
import os
import subprocess
import sys

IOU_MATCH = 0.5           # intersection over union at which a region matches a truth block or figure
SPLIT_PIECE = 0.2         # share of a truth block's area one piece of a split covers at least
SPLIT_TOTAL = 0.5         # share the pieces of a split cover together at least
MERGE_COVER = 0.5         # share of each of two truth blocks a merging region covers at least
COLUMN_OVERLAP = 0.5      # two blocks are in one column when their widths overlap by this share of the narrower
WORST_PAGES = 5           # pages drawn for checking


def area(r):
    return max(0, r[2] - r[0]) * max(0, r[3] - r[1])


def intersection(a, b):
    return area((max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3])))


def iou(a, b):
    inter = intersection(a, b)
    union = area(a) + area(b) - inter
    return inter / union if union > 0 else 0.0


def contains_point(r, x, y):
    return r[0] <= x < r[2] and r[1] <= y < r[3]


def same_column(a, b):
    """True when the horizontal extents of a and b overlap by at least COLUMN_OVERLAP of the narrower."""
    overlap = min(a[2], b[2]) - max(a[0], b[0])
    narrower = min(a[2] - a[0], b[2] - b[0])
    return narrower > 0 and overlap >= COLUMN_OVERLAP * narrower


def kendall_tau(keys):
    """Kendall tau between the order of `keys` (the true order) and the order of their values; pairs
    with equal values are left out.  Returns None when no pair can be compared."""
    concordant = discordant = 0
    for i in range(len(keys)):
        ki = keys[i]
        for j in range(i + 1, len(keys)):
            kj = keys[j]
            if kj > ki:
                concordant += 1
            elif kj < ki:
                discordant += 1
    if concordant + discordant == 0:
        return None
    return (concordant - discordant) / (concordant + discordant)


def score_page(truth, answer):
    """Counts of one page.  truth: dict with blocks, lines (each with its place in the true order),
    figures and the in-figure flags; answer: dict with `text` (list of (rectangle, order)) and
    `other` (list of rectangles of figures and drawings).  Returns a dict of counts."""
    blocks = [b for b, f in zip(truth["blocks"], truth["block_in_figure"]) if not f]
    lines = [(l, rank) for l, f, rank in zip(truth["lines"], truth["line_in_figure"], truth["line_rank"]) if not f]
    text = answer["text"]
    c = {}
    c["truth_blocks"] = len(blocks)
    c["found_blocks"] = sum(1 for b in blocks if any(iou(b, r) >= IOU_MATCH for r, _ in text))
    touching = [r for r, _ in text if any(intersection(r, l) > 0 for l, _ in lines)]
    c["answer_regions"] = len(touching)
    c["right_regions"] = sum(1 for r in touching if any(iou(b, r) >= IOU_MATCH for b in blocks))
    splits = 0
    for b in blocks:
        a = area(b)
        if a == 0:
            continue
        shares = [intersection(b, r) / a for r, _ in text]
        pieces = [s for s in shares if s >= SPLIT_PIECE]
        if len(pieces) >= 2 and sum(pieces) >= SPLIT_TOTAL:
            splits += 1
    c["splits"] = splits
    merges = 0
    for r, _ in text:
        covered = [b for b in blocks if area(b) > 0 and intersection(b, r) >= MERGE_COVER * area(b)]
        if any(not same_column(p, q) for i, p in enumerate(covered) for q in covered[i + 1:]):
            merges += 1
    c["merges"] = merges
    c["truth_lines"] = len(lines)
    c["covered_lines"] = sum(
        1 for l, _ in lines if any(contains_point(r, (l[0] + l[2]) / 2, (l[1] + l[3]) / 2) for r, _ in text))
    c["truth_figures"] = len(truth["figures"])
    c["found_figures"] = sum(1 for f in truth["figures"] if any(iou(f, r) >= IOU_MATCH for r in answer["other"]))
    # Reading order: a line goes to the text region that covers most of it; it is read at that
    # region's place, then top to bottom, then left to right.
    placed = {}
    for index, (l, rank) in enumerate(lines):
        best = None
        best_cover = 0
        for r, order in text:
            cover = intersection(r, l)
            if cover > best_cover:
                best, best_cover = order, cover
        if best is not None:
            placed[index] = (best, l[1], l[0])
    c["lost_lines"] = len(lines) - len(placed)
    true_order = sorted(range(len(lines)), key=lambda i: lines[i][1])
    keys = [placed[i] for i in true_order if i in placed]
    tau = kendall_tau(keys)
    c["order_lines"] = len(keys) if tau is not None else 0
    c["tau_weighted"] = tau * len(keys) if tau is not None else 0.0
    # Consecutive pairs: two lines that follow each other in the true order still follow each
    # other in the answer's order (a lost line breaks its pairs).
    position = {i: p for p, i in enumerate(sorted(placed, key=lambda i: placed[i]))}
    c["true_pairs"] = max(0, len(true_order) - 1)
    c["kept_pairs"] = sum(1 for a, b in zip(true_order, true_order[1:])
                          if a in position and b in position and position[b] == position[a] + 1)
    return c


def ratio(num, den):
    return num / den if den else None


def summarise(counts):
    """Ratios of the counts summed over the pages in `counts` (a list of dicts of score_page)."""
    total = {}
    for c in counts:
        for k, v in c.items():
            total[k] = total.get(k, 0) + v
    return {
        "recall": ratio(total.get("found_blocks", 0), total.get("truth_blocks", 0)),
        "precision": ratio(total.get("right_regions", 0), total.get("answer_regions", 0)),
        "splits": total.get("splits", 0),
        "merges": total.get("merges", 0),
        "coverage": ratio(total.get("covered_lines", 0), total.get("truth_lines", 0)),
        "lines_lost": ratio(total.get("lost_lines", 0), total.get("truth_lines", 0)),
        "figure_recall": ratio(total.get("found_figures", 0), total.get("truth_figures", 0)),
        "tau": ratio(total.get("tau_weighted", 0.0), total.get("order_lines", 0)),
        "pairs_kept": ratio(total.get("kept_pairs", 0), total.get("true_pairs", 0)),
    }


def load_truth(path, corrected_order=None):
    """The truth of one page; line_rank gives each line's place in the reading order: blocks in
    `corrected_order` (block indices) when given, else in the order of the file, and lines within a
    block in the order of the file.  A line belongs to the first block holding its centre."""
    with open(path, encoding="utf-8") as f:
        truth = json.load(f)
    blocks = truth["blocks"]
    order = corrected_order if corrected_order is not None else list(range(len(blocks)))
    place = {b: i for i, b in enumerate(order)}
    keyed = []
    for index, line in enumerate(truth["lines"]):
        cx, cy = (line[0] + line[2]) / 2, (line[1] + line[3]) / 2
        owner = next((i for i, b in enumerate(blocks) if contains_point(b, cx, cy)), None)
        keyed.append(((place[owner] if owner is not None else len(order), index), index))
    keyed.sort()
    rank = [0] * len(truth["lines"])
    for r, (_, index) in enumerate(keyed):
        rank[index] = r
    truth["line_rank"] = rank
    return truth


def half_open(item):
    return (item["left"], item["top"], item["right"] + 1, item["bottom"] + 1)


def load_answer(path, level):
    """Text and non-text rectangles of blockseg's JSON for one page, level "blocks" or "regions"."""
    with open(path, encoding="utf-8") as f:
        page = json.load(f)
    if isinstance(page, list):
        page = page[0]
    answer = {"text": [], "other": []}
    if level == "blocks":
        for b in page.get("blocks", []):
            if b["type_code"] in (0, 1):
                answer["text"].append((half_open(b), b["order"]))
            else:
                answer["other"].append(half_open(b))
    else:
        for r in page.get("regions", []):
            if r["kind"] in ("text", "vertical_text"):
                answer["text"].append((half_open(r), r["order"]))
            else:
                answer["other"].append(half_open(r))
    return answer


def read_tsv(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]
    header = lines[0].split("\t")
    for l in lines[1:]:
        rows.append(dict(zip(header, l.split("\t"))))
    return rows


def percent(v):
    return "-" if v is None else "%.1f %%" % (100 * v)


def fixed(v):
    return "-" if v is None else "%.3f" % v


MEASURES = [
    ("text-region recall @0.5", "recall", percent, ">= 75 %"),
    ("text-region precision @0.5", "precision", percent, ">= 75 %"),
    ("splits (truth blocks)", "splits", str, ""),
    ("merges across columns", "merges", str, ""),
    ("line coverage (centre in a text region)", "coverage", percent, ""),
    ("text lines in no text region (lost)", "lines_lost", percent, "<= 3 %"),
    ("figure recall @0.5", "figure_recall", percent, ">= 45 %"),
    ("reading order, Kendall tau", "tau", fixed, ">= 0.97"),
    ("consecutive line pairs kept", "pairs_kept", percent, ""),
]


def table(blocks, regions, with_target):
    head = "| measure | blocks | regions |" + (" target |" if with_target else "")
    rule = "|---|---|---|" + ("---|" if with_target else "")
    out = [head, rule]
    for label, key, fmt, target in MEASURES:
        row = "| %s | %s | %s |" % (label, fmt(blocks[key]), fmt(regions[key]))
        out.append(row + (" %s |" % target if with_target else ""))
    return out


def timing_line(path):
    """One sentence on the time the region layer takes, from blockseg_region_timing's output."""
    at300 = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3 and fields[1] == "300" and not fields[0].startswith("median"):
                at300.append(float(fields[2]))
    if not at300:
        return "Time the region layer adds: not measured (no 300-dpi page)."
    at300.sort()
    return ("Time the region layer adds (blockseg_region_timing, median of its runs): %.2f ms per 300-dpi page "
            "(median of %d pages), %.2f ms at most; target <= 0.2 ms." % (at300[len(at300) // 2] / 1000, len(at300),
                                                                        at300[-1] / 1000))


def page_badness(counts):
    """How far a page's regions are from right: missed truth blocks, wrong regions and lost lines,
    each as a share, summed (0 for a perfect page)."""
    s = summarise([counts])
    bad = 0.0
    for key in ("recall", "precision"):
        if s[key] is not None:
            bad += 1 - s[key]
    if s["lines_lost"] is not None:
        bad += s["lines_lost"]
    return bad


def main(argv=None):
    parser = argparse.ArgumentParser(description="Score blockseg's blocks and regions on pages with layout truth.")
    parser.add_argument("--data", default=os.path.dirname(os.path.abspath(__file__)),
                        help="folder with pages.tsv, truth/ and reading_order.tsv")
    parser.add_argument("--answers", required=True, help="folder with blockseg's NAME.json of every page")
    parser.add_argument("--results", help="write the Markdown report here")
    parser.add_argument("--timing", help="blockseg_region_timing's output: page, dpi, microseconds")
    parser.add_argument("--blockseg", help="the command, to draw the worst pages")
    parser.add_argument("--overlays", help="folder for the overlays of the worst pages")
    args = parser.parse_args(argv)

    pages = read_tsv(os.path.join(args.data, "pages.tsv"))
    orders = {}
    order_path = os.path.join(args.data, "reading_order.tsv")
    if os.path.exists(order_path):
        for row in read_tsv(order_path):
            orders[row["name"]] = [int(x) for x in row["order"].split()]

    per_page = []
    for row in pages:
        name = row["name"]
        truth = load_truth(os.path.join(args.data, "truth", name + ".json"), orders.get(name))
        answer_path = os.path.join(args.answers, name + ".json")
        if not os.path.exists(answer_path):
            print("score.py: %s: no answer (%s is missing)" % (name, answer_path), file=sys.stderr)
            return 1
        counts = {level: score_page(truth, load_answer(answer_path, level)) for level in ("blocks", "regions")}
        per_page.append((row, counts))

    out = ["# Quality of blocks and regions on the benchmark pages", "",
           "Written by `make quality` (bench/quality/score.py); the measures are defined in bench/quality/README.md.",
           "Reading order uses the corrected block orders of bench/quality/reading_order.tsv.", "",
           "## All %d pages" % len(per_page), ""]
    out += table(summarise([c["blocks"] for _, c in per_page]), summarise([c["regions"] for _, c in per_page]), True)
    if args.timing:
        out += ["", timing_line(args.timing)]
    kinds = {}
    for row, c in per_page:
        for tag in row["kind"].split():
            kinds.setdefault(tag, []).append(c)
    out += ["", "## By page kind", "", "Kinds of at least two pages (a page has several kinds).", ""]
    for tag in sorted(kinds):
        if len(kinds[tag]) < 2:
            continue
        out += ["### %s (%d pages)" % (tag, len(kinds[tag])), ""]
        out += table(summarise([c["blocks"] for c in kinds[tag]]), summarise([c["regions"] for c in kinds[tag]]), False)
        out.append("")
    out += ["## By page (regions)", "",
            "| page | recall | precision | splits | merges | lines lost | figures | tau |", "|---|---|---|---|---|---|---|---|"]
    for row, c in per_page:
        s = summarise([c["regions"]])
        out.append("| %s | %s | %s | %d | %d | %s | %s | %s |" % (
            row["name"], percent(s["recall"]), percent(s["precision"]), s["splits"], s["merges"],
            percent(s["lines_lost"]), percent(s["figure_recall"]), fixed(s["tau"])))
    worst = sorted(per_page, key=lambda pc: -page_badness(pc[1]["regions"]))[:WORST_PAGES]
    out += ["", "Worst pages (overlays in out/quality/): " + ", ".join(r["name"] for r, _ in worst), ""]
    report = "\n".join(out)
    if args.results:
        with open(args.results, "w", encoding="utf-8") as f:
            f.write(report)
    else:
        print(report)
    if args.blockseg and args.overlays:
        os.makedirs(args.overlays, exist_ok=True)
        for row, _ in worst:
            image = os.path.join(args.data, row["file"])
            target = os.path.join(args.overlays, row["name"] + ".png")
            subprocess.run([args.blockseg, "-q", image, "-o", os.devnull, "--overlay", target], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
