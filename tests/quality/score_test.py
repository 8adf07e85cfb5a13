#!/usr/bin/env python3
"""score_test.py - the quality scorer on small made-up pages: a perfect answer, an empty one, the
IoU threshold, splits and merges, reading order, and blockseg's inclusive rectangles on reading."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ.get("BLOCKSEG_QUALITY_DIR",
                                  os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "quality")))
import score  # noqa: E402

# Two columns of two paragraphs, each paragraph of two lines, and one figure.
BLOCKS = [(100, 100, 500, 200), (100, 300, 500, 400), (600, 100, 1000, 200), (600, 300, 1000, 400)]
FIGURE = (100, 500, 1000, 900)


def lines_of(block):
    l, t, r, b = block
    mid = (t + b) // 2
    return [(l, t, r, mid - 5), (l, mid + 5, r, b)]


def make_truth(blocks=BLOCKS):
    lines = [line for b in blocks for line in lines_of(b)]
    return {"blocks": [list(b) for b in blocks], "block_in_figure": [0] * len(blocks),
            "lines": [list(l) for l in lines], "line_in_figure": [0] * len(lines),
            "line_rank": list(range(len(lines))), "figures": [list(FIGURE)]}


def answer(text, other=()):
    return {"text": [(tuple(r), i + 1) for i, r in enumerate(text)], "other": [tuple(r) for r in other]}


class ScorerTest(unittest.TestCase):
    def test_perfect_answer_scores_one(self):
        s = score.summarise([score.score_page(make_truth(), answer(BLOCKS, [FIGURE]))])
        for key in ("recall", "precision", "coverage", "figure_recall", "tau", "pairs_kept"):
            self.assertEqual(s[key], 1.0, key)
        self.assertEqual((s["lines_lost"], s["splits"], s["merges"]), (0.0, 0, 0))

    def test_empty_answer_scores_zero(self):
        s = score.summarise([score.score_page(make_truth(), answer([]))])
        self.assertEqual((s["recall"], s["coverage"], s["figure_recall"], s["pairs_kept"]), (0.0, 0.0, 0.0, 0.0))
        self.assertEqual(s["lines_lost"], 1.0)
        self.assertIsNone(s["precision"])  # no region to judge
        self.assertIsNone(s["tau"])

    def test_shifted_box_around_the_threshold(self):
        # A 400-wide block shifted right by d: IoU = (400 - d) / (400 + d), 0.5 at d = 133.3.
        truth = make_truth(BLOCKS[:1])
        for shift, found in ((133, 1), (134, 0)):
            l, t, r, b = BLOCKS[0]
            moved = (l + shift, t, r + shift, b)
            counts = score.score_page(truth, answer([moved]))
            self.assertEqual(counts["found_blocks"], found, shift)
            self.assertEqual(counts["right_regions"], found, shift)
            figure = score.score_page(truth, answer([], [(FIGURE[0] + shift * 9 // 4, FIGURE[1],
                                                         FIGURE[2] + shift * 9 // 4, FIGURE[3])]))
            self.assertEqual(figure["found_figures"], found, shift)

    def test_split_and_merge(self):
        truth = make_truth()
        halves = [(100, 100, 300, 200), (300, 100, 500, 200)]
        self.assertEqual(score.score_page(truth, answer(halves))["splits"], 1)
        across = [(100, 100, 1000, 200)]  # the first paragraph of both columns in one region
        self.assertEqual(score.score_page(truth, answer(across))["merges"], 1)
        down = [(100, 100, 500, 400)]     # two paragraphs of one column: no merge across columns
        self.assertEqual(score.score_page(truth, answer(down))["merges"], 0)

    def test_reading_order_reversed_and_rows_read_across(self):
        truth = make_truth()
        reversed_order = answer(list(reversed(BLOCKS)))
        s = score.summarise([score.score_page(truth, reversed_order)])
        self.assertLess(s["tau"], 0)
        # Rows read across the columns: 0, 2, 1, 3.
        across = answer([BLOCKS[0], BLOCKS[2], BLOCKS[1], BLOCKS[3]])
        s = score.summarise([score.score_page(truth, across)])
        self.assertGreater(s["tau"], 0)
        self.assertLess(s["tau"], 1)
        self.assertAlmostEqual(s["pairs_kept"], 4 / 7)  # the pairs inside each paragraph

    def test_answers_and_corrected_orders_are_read_from_files(self):
        with tempfile.TemporaryDirectory() as folder:
            truth_path = os.path.join(folder, "truth.json")
            truth = make_truth()
            del truth["line_rank"]
            with open(truth_path, "w") as f:
                json.dump(truth, f)
            # blockseg writes inclusive rectangles: right and bottom are the last pixel.
            regions = [{"order": i + 1, "kind": "text", "left": b[0], "top": b[1], "right": b[2] - 1,
                        "bottom": b[3] - 1} for i, b in enumerate([BLOCKS[0], BLOCKS[2], BLOCKS[1], BLOCKS[3]])]
            regions.append({"order": 5, "kind": "figure", "left": FIGURE[0], "top": FIGURE[1],
                            "right": FIGURE[2] - 1, "bottom": FIGURE[3] - 1})
            answer_path = os.path.join(folder, "answer.json")
            with open(answer_path, "w") as f:
                json.dump({"blocks": [], "regions": regions}, f)
            loaded = score.load_answer(answer_path, "regions")
            self.assertEqual(loaded["text"][0], (BLOCKS[0], 1))
            row_order = score.load_truth(truth_path, [0, 2, 1, 3])
            s = score.summarise([score.score_page(row_order, loaded)])
            self.assertEqual((s["recall"], s["precision"], s["tau"], s["figure_recall"]), (1.0, 1.0, 1.0, 1.0))


if __name__ == "__main__":
    unittest.main()
