"""Documents written through the command's own writers: byte for byte what the command writes for
the same pages, in every format and both coordinate systems, one page or several."""

import numpy as np
import pytest
from PIL import Image

import blockseg
from conftest import SAMPLE


@pytest.mark.parametrize("coords", ["source", "working"])
def test_one_page_documents_are_the_commands(tmp_path, command, fixed_time, coords):
    [page] = blockseg.segment_file(SAMPLE, deskew=True)
    writers = {"json": page.to_json, "tsv": page.to_tsv, "page": page.to_page_xml, "hocr": page.to_hocr,
               "alto": page.to_alto}
    for fmt, write in writers.items():
        for level in (None, "blocks", "regions"):
            out = tmp_path / f"sample.{fmt}"
            command(SAMPLE, "--deskew", "--format", fmt, "--coords", coords, "-o", out,
                    *(["--level", level] if level else []))
            assert write(coords=coords, level=level) == out.read_text(), (fmt, level)


def test_several_pages_are_one_document(tmp_path, command, fixed_time):
    ink = np.asarray(Image.open(SAMPLE).convert("1"))
    frames = [Image.fromarray(ink), Image.fromarray(ink[: ink.shape[0] // 2]), Image.fromarray(ink[:, ::-1])]
    path = tmp_path / "three.tif"
    frames[0].save(path, save_all=True, append_images=frames[1:], dpi=(300, 300))
    pages = blockseg.segment_file(path, roi=(100, 100, 2000, 3000))
    assert [p.page for p in pages] == [1, 2, 3] and all(p.pages == 3 for p in pages)
    for fmt in ("json", "tsv", "hocr", "alto"):
        assert blockseg.document(pages, fmt) == command(path, "--roi", "100,100,2000,3000", "--format", fmt), fmt


def test_in_memory_pages_render_like_the_file(fixed_time):
    [from_file] = blockseg.segment_file(SAMPLE)
    ink = np.asarray(Image.open(SAMPLE).convert("1")) == 0
    page = blockseg.segment(ink, 300, level="regions")
    page.file, page.dpi_from = from_file.file, from_file.dpi_from
    assert page.to_page_xml() == from_file.to_page_xml()
    # Without its regions a page is written at the blocks level: its blocks, not an empty page.
    blocks_only = blockseg.segment(ink, 300)
    blocks_only.file, blocks_only.dpi_from = from_file.file, from_file.dpi_from
    for fmt in ("page", "hocr", "alto", "json"):
        assert blockseg.document([blocks_only], fmt) == blockseg.document([from_file], fmt, level="blocks"), fmt
    with pytest.raises(ValueError, match="without its regions"):
        blocks_only.to_alto(level="regions")
    with pytest.raises(ValueError, match="one page"):
        blockseg.document([page, page], "page")
    with pytest.raises(ValueError, match="unknown format"):
        blockseg.document([page], "docx")
