"""Every way into the package gives the command's blocks: packed rows, boolean and integer arrays
in any layout, PIL images and files; several rectangles of interest in one call; pickling."""

import pickle

import numpy as np
import pytest
from PIL import Image

import blockseg
from conftest import SAMPLE, block_tuples, command_json, json_block_tuples


def reference_blocks(page):
    return [tuple(b.working) + (b.type_code,) for b in page.blocks]


def test_reference_pages_every_input_path(references, command):
    for ref in references:
        expected = ref.blocks
        roi = {"roi": ref.roi} if ref.roi else {}
        packed = blockseg.segment_packed(ref.rows, ref.width, ref.dpi, **roi)
        assert reference_blocks(packed) == expected, ref.name
        ink = ref.ink()
        inputs = {
            "bool": ink,
            "uint8 0/255 Fortran": np.asfortranarray(ink.astype(np.uint8) * 255),
            "int32 strided": np.repeat(ink.astype(np.int32), 2, axis=1)[:, ::2],
            "PIL mode 1": Image.fromarray(~ink),
        }
        for name, image in inputs.items():
            assert block_tuples(blockseg.segment(image, ref.dpi, **roi)) == block_tuples(packed), (ref.name, name)
        args = [ref.path, "--dpi", ref.dpi] + (["--roi", ",".join(map(str, ref.roi))] if ref.roi else [])
        [from_command] = command_json(command, *args)
        assert json_block_tuples(from_command) == block_tuples(packed), ref.name
        [from_file] = blockseg.segment_file(ref.path, dpi=ref.dpi, roi=ref.roi)
        assert block_tuples(from_file) == block_tuples(packed), ref.name


def test_segment_file_equals_command_json(command):
    [page] = blockseg.segment_file(SAMPLE)
    [expected] = command_json(command, SAMPLE)
    assert (page.file, page.page, page.pages, page.width, page.height, page.dpi, page.dpi_from) == \
        (expected["file"], 1, 1, expected["width"], expected["height"], expected["dpi"], expected["dpi_from"])
    assert tuple(page.working) == (expected["working"]["width"], expected["working"]["height"])
    assert json_block_tuples(expected) == block_tuples(page)
    assert [b.type for b in page.blocks] == [b["type"] for b in expected["blocks"]]


def test_image_bytes_and_file_objects(command):
    [from_path] = blockseg.segment_file(SAMPLE)
    data = SAMPLE.read_bytes()
    with open(SAMPLE, "rb") as f:
        [from_object] = blockseg.segment_file(f)
    [from_bytes] = blockseg.segment_file(memoryview(data), name=str(SAMPLE))
    assert from_object == from_path and from_bytes == from_path
    assert blockseg.segment_file(bytearray(data))[0].file == ""
    with pytest.raises(blockseg.BlocksegError, match=r"\(image bytes\): empty file"):
        blockseg.segment_file(b"")
    with pytest.raises(TypeError, match="binary mode"):
        with open(SAMPLE, "r", encoding="latin-1") as f:
            blockseg.segment_file(f)


def test_regions_level():
    ink = np.asarray(Image.open(SAMPLE).convert("1")) == 0
    plain = blockseg.segment(ink, 300)
    assert plain.regions == []
    with_regions = blockseg.segment(ink, 300, level="regions")
    assert with_regions.blocks == plain.blocks
    [from_file] = blockseg.segment_file(SAMPLE)
    assert with_regions.regions == from_file.regions and from_file.regions
    members = sorted(n for region in with_regions.regions for n in region.blocks)
    assert members == [b.order for b in plain.blocks]


def test_rois_in_one_call_equal_separate_calls(references, command):
    ref = max(references, key=lambda r: len(r.blocks))
    w, h = ref.width, ref.height
    rois = [(0, 0, w - 1, h // 2), (w // 3, h // 4, w - 1, h - 1), (5, 5, w // 2, h // 3), (-50, -50, w + 50, h + 50)]
    together = blockseg.segment_packed(ref.rows, w, ref.dpi, rois=rois)
    assert len(together) == len(rois)
    for roi, page in zip(rois, together):
        alone = blockseg.segment_packed(ref.rows, w, ref.dpi, roi=roi)
        assert page == alone and tuple(page.roi) == roi
        [expected] = command_json(command, ref.path, "--dpi", ref.dpi, f"--roi={','.join(map(str, roi))}")
        assert json_block_tuples(expected) == block_tuples(page)
    assert blockseg.segment(ref.ink(), ref.dpi, rois=rois) == together


def test_pages_pickle(references):
    ref = references[0]
    page = blockseg.segment_packed(ref.rows, ref.width, ref.dpi, level="regions")
    fresh = blockseg.segment_packed(ref.rows, ref.width, ref.dpi, level="regions")  # blocks not read yet
    for original in (fresh, page):
        copy = pickle.loads(pickle.dumps(original))
        assert copy == original and copy.blocks == original.blocks and copy.regions == original.regions
    assert isinstance(copy.blocks[0], blockseg.Block) and isinstance(copy.blocks[0].source, blockseg.Rect)
    assert copy.to_json() == page.to_json()


def test_binarise_matches_the_command_on_grey_and_colour(tmp_path, command):
    ink = np.asarray(Image.open(SAMPLE).convert("1")) == 0
    # A grey scan: ink at level 40, paper from 200 to 240 across the page.
    paper = np.linspace(200, 240, ink.shape[1]).astype(np.uint8)[None, :].repeat(ink.shape[0], axis=0)
    grey = np.where(ink, 40, paper).astype(np.uint8)
    colour = np.stack([grey, grey // 2 + 100, grey], axis=2)
    for name, pixels in (("grey", grey), ("colour", colour)):
        path = tmp_path / f"{name}.png"
        Image.fromarray(pixels).save(path, dpi=(300, 300))
        [from_file] = blockseg.segment_file(path)
        from_array = blockseg.segment(blockseg.binarise(pixels, 300), 300)
        assert block_tuples(from_array) == block_tuples(from_file), name
        assert block_tuples(blockseg.segment(blockseg.binarise(Image.open(path), 300), 300)) == block_tuples(from_file)
        [expected] = command_json(command, path)
        assert json_block_tuples(expected) == block_tuples(from_file), name


def test_pil_without_its_row_table(references, monkeypatch):
    # Where Pillow does not show its rows, the image's packed bytes give the same blocks.
    import blockseg._segment
    ref = references[2]
    image = Image.fromarray(~ref.ink())
    direct = blockseg.segment(image, ref.dpi, level="regions")
    monkeypatch.setattr(blockseg._segment, "_pil_row_table", lambda image: (None, 0))
    assert blockseg.segment(image, ref.dpi, level="regions") == direct
    assert block_tuples(direct) == block_tuples(blockseg.segment_packed(ref.rows, ref.width, ref.dpi))


@pytest.mark.parametrize("dpi", [72, 97, 150, 299, 300, 301, 450, 600, 1200])
def test_rows_skipped_by_the_library_need_no_packing(references, dpi):
    # segment() packs only the rows the library's resampling reads; the full packed page must give
    # the same blocks at every resolution, reductions and enlargements alike.
    ref = max(references, key=lambda r: len(r.blocks))
    ink = ref.ink()[:, : ref.width - 3]  # an odd width
    assert block_tuples(blockseg.segment(ink, dpi)) == \
        block_tuples(blockseg.segment_packed(np.packbits(ink, axis=1), ink.shape[1], dpi))
    image = Image.fromarray(~ink)
    assert blockseg.segment(image, dpi) == blockseg.segment(ink, dpi)


def test_preprocessing_options_are_the_commands(tmp_path, command):
    # A page turned by 1.5 degrees with a dark band at its edge: each option does what the
    # command's flag does, documents included.
    ink = np.asarray(Image.open(SAMPLE).convert("1")) == 0
    page = Image.fromarray(np.where(ink, 0, 255).astype(np.uint8)).rotate(1.5, fillcolor=255)
    framed = np.asarray(page).copy()
    framed[:, :40] = 0
    path = tmp_path / "skewed.png"
    Image.fromarray(framed).save(path, dpi=(300, 300))
    cases = [({}, []), ({"deskew": True}, ["--deskew"]), ({"deskew": False}, ["--no-deskew"]),
             ({"crop": False}, ["--no-crop"]), ({"preprocess": False}, ["--no-preprocess"])]
    seen = set()
    for options, flags in cases:
        [from_file] = blockseg.segment_file(path, **options)
        [expected] = command_json(command, path, *flags)
        assert json_block_tuples(expected) == block_tuples(from_file), flags
        seen.add(tuple(block_tuples(from_file)))
        out = tmp_path / "skewed.json"
        command(path, *flags, "-o", out)
        assert from_file.to_json() == out.read_text(), flags
        assert pickle.loads(pickle.dumps(from_file)) == from_file
    assert len(seen) > 1  # the options change the page
    [default] = blockseg.segment_file(path)
    assert "deskewed" in default.preprocessing and default.deskew.angle != 0
