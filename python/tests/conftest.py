"""Shared fixtures of the Python package's tests: the command built beside the package, the
reference pages, and a runner that compares with what the command writes."""

import json
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

SOURCE_DIR = Path(os.environ.get("BLOCKSEG_SOURCE_DIR", Path(__file__).resolve().parents[2]))
REFERENCE_DIR = Path(os.environ.get("BLOCKSEG_REFERENCE_DIR", SOURCE_DIR / "tests" / "reference"))
SAMPLE = SOURCE_DIR / "examples" / "sample.png"
# A fixed time for documents, so that the command's and the package's can be compared byte for byte.
EPOCH = "1700000000"


def read_pbm(path):
    """(width, height, packed rows) of a binary PBM: rows packed as numpy.packbits packs them."""
    data = Path(path).read_bytes()
    magic, size, rest = data.split(b"\n", 2)
    assert magic == b"P4"
    width, height = map(int, size.split())
    rows = np.frombuffer(rest, np.uint8, count=height * ((width + 7) // 8)).reshape(height, (width + 7) // 8)
    return width, height, rows


class Reference:
    """One of the reference pages: its file, resolution, rectangle of interest and expected blocks."""

    def __init__(self, name, dpi, roi):
        self.name = name
        self.path = REFERENCE_DIR / "pages" / f"{name}.pbm"
        self.dpi = int(dpi)
        self.roi = None if roi == "-" else tuple(int(v) for v in roi.split(","))
        self.width, self.height, self.rows = read_pbm(self.path)
        lines = (REFERENCE_DIR / "pages" / f"{name}.blocks").read_text().split("\n")
        self.blocks = [tuple(int(v) for v in line.split()) for line in lines if line.strip()]

    def ink(self):
        return np.unpackbits(self.rows, axis=1, count=self.width).astype(bool)


@pytest.fixture(scope="session")
def references():
    lines = (REFERENCE_DIR / "list.tsv").read_text().split("\n")
    return [Reference(*line.split("\t")) for line in lines if line.strip()]


@pytest.fixture(scope="session")
def command():
    """Runs the blockseg command with a fixed document time; returns its standard output."""
    path = os.environ.get("BLOCKSEG_COMMAND")
    if not path:
        pytest.skip("BLOCKSEG_COMMAND is not set (run the tests through CTest)")

    def run(*args, check=True):
        env = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH)
        done = subprocess.run([path, "-q", *map(str, args)], capture_output=True, env=env, check=False)
        if check and done.returncode != 0:
            raise AssertionError(f"blockseg {args} failed: {done.stderr.decode()}")
        return done.stdout.decode()

    return run


@pytest.fixture
def fixed_time(monkeypatch):
    monkeypatch.setenv("SOURCE_DATE_EPOCH", EPOCH)


def command_json(command, *args):
    """The command's JSON pages for its arguments (one object, or JSON Lines)."""
    text = command(*args)
    return [json.loads(line) for line in text.splitlines() if line.strip()] if not text.startswith("{\n") \
        else [json.loads(text)]


def block_tuples(page):
    """(order, type, source rectangle, working rectangle) of each block, for comparisons."""
    return [(b.order, b.type_code, tuple(b.source), tuple(b.working)) for b in page.blocks]


def json_block_tuples(page):
    return [(b["order"], b["type_code"], (b["left"], b["top"], b["right"], b["bottom"]),
             tuple(b["working"][k] for k in ("left", "top", "right", "bottom"))) for b in page["blocks"]]
