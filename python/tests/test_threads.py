"""The interpreter's lock is released for the work: many fresh threads segmenting at once all get
the blocks one thread gets."""

import threading

import numpy as np

import blockseg
from conftest import block_tuples

THREADS = 8
ROUNDS = 6  # each round starts THREADS new threads: every library call is a fresh thread's first


def test_fresh_threads_agree(references):
    pages = [(r.ink(), r.rows, r.width, r.dpi) for r in references]
    expected = [block_tuples(blockseg.segment_packed(rows, w, dpi)) for _, rows, w, dpi in pages]
    failures = []

    def work(index):
        ink, rows, width, dpi = pages[index % len(pages)]
        try:
            # Heap traffic first, as a host's thread does before it segments.
            scratch = [bytearray(1024 * (1 + (index * 37 + k) % 200)) for k in range(8)]
            del scratch
            got = block_tuples(blockseg.segment(ink, dpi) if index % 2 else blockseg.segment_packed(rows, width, dpi))
            if got != expected[index % len(pages)]:
                failures.append((index, "different blocks"))
        except Exception as e:  # noqa: BLE001 - every failure of a thread is reported
            failures.append((index, repr(e)))

    for round_ in range(ROUNDS):
        threads = [threading.Thread(target=work, args=(round_ * THREADS + i,)) for i in range(THREADS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    assert failures == []
