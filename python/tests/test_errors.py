"""Clear errors, naming the file or the argument and the reason, and never a crash."""

import numpy as np
import pytest
from PIL import Image

import blockseg
from conftest import SAMPLE

INK = np.zeros((300, 400), bool)
INK[50:60, 20:380] = True
PACKED = np.packbits(INK, axis=1)


@pytest.mark.parametrize("call, error, message", [
    (lambda: blockseg.segment(INK, 0), ValueError, "dpi must be a positive"),
    (lambda: blockseg.segment(INK, -300), ValueError, "dpi must be a positive"),
    (lambda: blockseg.segment(INK, 300.5), TypeError, "whole number"),
    (lambda: blockseg.segment(np.zeros((3, 30, 40), bool), 300), ValueError, "two dimensions"),
    (lambda: blockseg.segment(np.zeros(40, bool), 300), ValueError, "two dimensions"),
    (lambda: blockseg.segment(np.zeros((0, 40), bool), 300), ValueError, "empty page"),
    (lambda: blockseg.segment(INK.astype(np.float32), 300), ValueError, "binarise"),
    (lambda: blockseg.segment(np.arange(120000, dtype=np.uint8).reshape(300, 400), 300), ValueError, "grey levels"),
    (lambda: blockseg.segment(Image.new("L", (40, 30), 255), 300), ValueError, "mode 'L'.*binarise"),
    (lambda: blockseg.segment(Image.new("RGB", (40, 30)), 300), ValueError, "segment_file"),
    (lambda: blockseg.segment(INK, 300, roi=(1, 2, 3)), ValueError, "four integers"),
    (lambda: blockseg.segment(INK, 300, roi=(0, 0, 2 ** 40, 5)), ValueError, "32-bit"),
    (lambda: blockseg.segment(INK, 300, roi=(0, 0, 9, 9), rois=[(0, 0, 9, 9)]), TypeError, "not both"),
    (lambda: blockseg.segment(INK, 300, rois=[]), ValueError, "rois is empty"),
    (lambda: blockseg.segment(INK, 300, roi=(50, 0, 10, 9)), ValueError, r"\(50, 0, 10, 9\) is inverted"),
    (lambda: blockseg.segment_file(SAMPLE, roi=(0, 90, 9, 80)), ValueError, "is inverted"),
    (lambda: blockseg.segment(INK, 300, roi=(400, 0, 500, 99)), ValueError,
     r"\(400, 0, 500, 99\) lies wholly outside the page of 400 x 300 pixels"),
    (lambda: blockseg.segment_packed(PACKED, 400, 300, rois=[(0, 0, 9, 9), (-20, -20, -1, 5)]), ValueError,
     "wholly outside the page of 400 x 300"),
    (lambda: blockseg.segment_file(SAMPLE, roi=(0, 10 ** 6, 99, 10 ** 6 + 99)), ValueError,
     r"sample.*: page 1: rectangle of interest \(0, 1000000, 99, 1000099\) lies wholly outside the page of \d+ x \d+"),
    (lambda: blockseg.segment(INK, 300, level="lines"), ValueError, "level"),
    (lambda: blockseg.segment(INK, 2 ** 30), ValueError, "too small for 1073741824 dpi"),
    (lambda: blockseg.segment(INK, 1, max_pixels=10 ** 6), ValueError, "exceeds the limit of 1000000"),
    (lambda: blockseg.segment_packed(PACKED, 401, 300), ValueError, "fewer than 401 pixels"),
    (lambda: blockseg.segment_packed(PACKED.astype(np.uint16), 400, 300), ValueError, "numpy.uint8"),
    (lambda: blockseg.segment_packed(np.asfortranarray(PACKED), 400, 300), ValueError, "stride 1"),
    (lambda: blockseg.segment_packed(np.full((30, 2), 0xFF, np.uint8), 13, 300), ValueError, "pad bits"),
    (lambda: blockseg.binarise(np.zeros((30, 40), np.uint16), 300), ValueError, "8-bit"),
    (lambda: blockseg.binarise(np.zeros((30, 40, 2), np.uint8), 300), ValueError, "RGB"),
    (lambda: blockseg.binarise(Image.new("1", (40, 30)), 300), ValueError, "not '1'"),
    (lambda: blockseg.document([], "json"), ValueError, "at least one page"),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_file_errors(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        blockseg.segment_file(tmp_path / "missing.png")
    assert missing.value.filename == str(tmp_path / "missing.png")
    with pytest.raises(IsADirectoryError):
        blockseg.segment_file(tmp_path)
    empty = tmp_path / "empty.png"
    empty.write_bytes(b"")
    with pytest.raises(blockseg.BlocksegError, match="empty.png: .*empty"):
        blockseg.segment_file(empty)
    text = tmp_path / "notes.png"
    text.write_text("not an image\n")
    with pytest.raises(blockseg.BlocksegError, match="notes.png") as not_image:
        blockseg.segment_file(text)
    assert not_image.value.pages == [] and not_image.value.failures[0][0] == 0
    truncated = tmp_path / "truncated.png"
    truncated.write_bytes(SAMPLE.read_bytes()[:5000])
    with pytest.raises(blockseg.BlocksegError, match="truncated.png: page 1: "):
        blockseg.segment_file(truncated)
    with pytest.raises(blockseg.BlocksegError, match="limit of 1000 pixels"):
        blockseg.segment_file(SAMPLE, max_pixels=1000)
    with pytest.raises(ValueError, match="dpi must be a positive"):
        blockseg.segment_file(SAMPLE, dpi=0)


def test_a_failing_page_keeps_the_others(tmp_path):
    # Page 2 is too small for 600 dpi: its working image would be empty; pages 1 and 3 are done.
    frames = [Image.new("1", (2480, 3508), 1), Image.new("1", (3, 3), 1), Image.new("1", (1240, 1754), 1)]
    path = tmp_path / "mixed.tif"
    frames[0].save(path, save_all=True, append_images=frames[1:])
    with pytest.raises(blockseg.BlocksegError, match="page 2: page of 3 x 3 pixels is too small") as failed:
        blockseg.segment_file(path, dpi=600)
    assert [p.page for p in failed.value.pages] == [1, 3]
    assert [f[0] for f in failed.value.failures] == [2]


def test_assumed_resolution_warns(tmp_path):
    path = tmp_path / "plain.pbm"
    Image.fromarray(~INK).save(path)
    with pytest.warns(blockseg.BlocksegWarning, match="assuming 300 dpi"):
        [page] = blockseg.segment_file(path)
    assert page.dpi == 300 and page.dpi_from == "assumed"
