"""Segmenting pages held in memory (numpy arrays, PIL images, packed rows) and image files."""

from __future__ import annotations

import operator
import os
import warnings
from typing import List, Optional, Sequence

import numpy as np

from . import _core
from ._pages import Page

#: The largest page (and working image) accepted unless max_pixels says otherwise, in pixels, as
#: the command's --max-pixels.
DEFAULT_MAX_PIXELS = _core.DEFAULT_MAX_PIXELS
#: The resolution segment_file assumes for a file that has none, as the command does.
DEFAULT_DPI = _core.DEFAULT_DPI

_INT32_MIN, _INT32_MAX = -(2 ** 31), 2 ** 31 - 1
_LEVELS = ("blocks", "regions")


class BlocksegError(Exception):
    """A file, or some of its pages, could not be segmented.

    ``path`` is the file, ``failures`` a list of (page, reason) with page 0 for the file as a whole,
    and ``pages`` the pages that were segmented all the same.
    """

    def __init__(self, path: str, failures: List[tuple], pages: List[Page]):
        self.path = path
        self.failures = failures
        self.pages = pages
        text = "; ".join(reason if page == 0 else f"page {page}: {reason}" for page, reason in failures)
        super().__init__(f"{path}: {text}")

    def __reduce__(self):
        # Rebuilt from its parts (Dask sends it from a worker to the client).
        return (type(self), (self.path, self.failures, self.pages))


class BlocksegWarning(UserWarning):
    """Something the command would warn about (an assumed resolution, pixels that are not square)."""


def _dpi(dpi) -> int:
    try:
        value = operator.index(dpi)
    except TypeError:
        raise TypeError(f"dpi is a whole number of pixels per inch, not {dpi!r}") from None
    if value <= 0:
        raise ValueError(f"dpi must be a positive number of pixels per inch, not {value}")
    if value > _INT32_MAX:
        raise ValueError(f"dpi {value} does not fit 32 bits")
    return value


def _rect(roi) -> tuple:
    try:
        values = tuple(operator.index(v) for v in roi)
    except TypeError:
        raise TypeError(f"a rectangle of interest is four integers (left, top, right, bottom), not {roi!r}") from None
    if len(values) != 4:
        raise ValueError(f"a rectangle of interest is four integers (left, top, right, bottom), not {roi!r}")
    if not all(_INT32_MIN <= v <= _INT32_MAX for v in values):
        raise ValueError(f"rectangle of interest {values} does not fit 32-bit integers")
    left, top, right, bottom = values
    if right < left or bottom < top:
        raise ValueError(f"rectangle of interest {values} is inverted: right must not be less than left, nor "
                         "bottom less than top")
    return values


def _rois(roi, rois) -> list:
    if roi is not None and rois is not None:
        raise TypeError("give roi or rois, not both")
    if rois is not None:
        found = [_rect(r) for r in rois]
        if not found:
            raise ValueError("rois is empty: give at least one rectangle, or roi=None for the whole page")
        return found
    return [] if roi is None else [_rect(roi)]


def _level(level: str) -> bool:
    if level not in _LEVELS:
        raise ValueError(f"level is 'blocks' or 'regions', not {level!r}")
    return level == "regions"


def _max_pixels(max_pixels) -> int:
    value = operator.index(max_pixels)
    if value <= 0:
        raise ValueError(f"max_pixels must be positive, not {value}")
    return value


def _pages(results: list, many: bool):
    pages = [Page._from_core(t) for t in results]
    return pages if many else pages[0]


def _is_pil_image(image) -> bool:
    module = type(image).__module__ or ""
    return module.startswith("PIL.") and hasattr(image, "mode") and hasattr(image, "tobytes")


def _pil_row_table(image):
    """(core, address) of the rows of a loaded PIL image of mode "1" when Pillow stores them as it
    always has (one byte per pixel, a table of row pointers), else (None, 0): then the image's packed
    bytes are used, which Pillow makes ten times slower.  The caller holds `core`, the image's own
    pixel store, while the rows are read, so that closing the image meanwhile frees nothing."""
    image.load()
    core = image.im
    pointers = dict(getattr(core, "unsafe_ptrs", ()) or ())
    rows, bytes_rows = pointers.get("image", 0), pointers.get("image8", 0)
    if rows and rows == bytes_rows and not pointers.get("image32"):
        return core, rows
    return None, 0


def segment(image, dpi: int, roi: Optional[Sequence[int]] = None, *, rois: Optional[Sequence[Sequence[int]]] = None,
            level: str = "blocks", max_pixels: int = DEFAULT_MAX_PIXELS):
    """Segment a 1-bit page held in memory.

    ``image`` is a 2-D numpy array of booleans or integers whose nonzero pixels are ink (any
    strides, C or Fortran order), or a PIL image of mode "1" (black is ink).  ``dpi`` is its
    resolution.  ``roi`` limits the segmentation to a rectangle (left, top, right, bottom, inclusive
    source pixels); ``rois`` segments several rectangles of the page in one call, building the
    working image once, and returns one Page per rectangle; a rectangle that is inverted or lies
    wholly outside the page is a ValueError.  ``level="regions"`` fills the pages'
    regions as well.  Returns a Page (a list of them with ``rois``).

    Grey or colour pixels are refused: threshold them with ``binarise()`` or segment the file with
    ``segment_file()``.
    """
    dpi = _dpi(dpi)
    rects = _rois(roi, rois)
    regions = _level(level)
    limit = _max_pixels(max_pixels)
    if _is_pil_image(image):
        if image.mode != "1":
            raise ValueError(f"a PIL image of mode {image.mode!r} is not a 1-bit page: convert it with "
                             "blockseg.binarise(numpy.asarray(image), dpi), or segment its file with "
                             "blockseg.segment_file()")
        width, height = image.size
        core, table = _pil_row_table(image)
        if table:
            results = _core.segment_paper_rows(table, width, height, dpi, rects, limit, regions)
            del core  # held until the rows were read
        else:
            results = _core.segment_inverted(image.tobytes(), width, height, dpi, rects, limit, regions)
        return _pages(results, rois is not None)
    array = np.asarray(image)
    if array.dtype.kind not in "biu":
        raise ValueError(f"an ink image holds booleans or integers (nonzero = ink), not {array.dtype}: threshold "
                         "grey levels with blockseg.binarise(image, dpi)")
    results = _core.segment_grid(array, dpi, rects, limit, regions)
    return _pages(results, rois is not None)


def segment_packed(rows, width: int, dpi: int, roi: Optional[Sequence[int]] = None, *,
                   rois: Optional[Sequence[Sequence[int]]] = None, level: str = "blocks",
                   max_pixels: int = DEFAULT_MAX_PIXELS):
    """Segment a page of packed 1-bit rows, used in place without a copy.

    ``rows`` is a 2-D uint8 array of at least (width + 7) // 8 bytes per row, leftmost pixel in the
    most significant bit, a set bit ink, the bits after the last pixel clear: what
    ``numpy.packbits(ink, axis=1)`` makes.  The other arguments are those of segment().
    """
    dpi = _dpi(dpi)
    width = operator.index(width)
    rects = _rois(roi, rois)
    regions = _level(level)
    array = np.asarray(rows)
    if array.dtype != np.uint8:
        raise ValueError(f"packed rows are bytes (numpy.uint8), not {array.dtype}")
    results = _core.segment_packed(array, width, dpi, rects, _max_pixels(max_pixels), regions)
    return _pages(results, rois is not None)


def segment_file(path, dpi: Optional[int] = None, roi: Optional[Sequence[int]] = None,
                 deskew: Optional[bool] = None, *, preprocess: bool = True, crop: bool = True,
                 max_pixels: int = DEFAULT_MAX_PIXELS, name: Optional[str] = None) -> List[Page]:
    """Segment every page of an image file exactly as the blockseg command does.

    ``path`` is a path, "-" for standard input, the bytes of an image file (bytes, bytearray,
    memoryview) or a binary file object to read them from; ``name`` is the file name that pages and
    documents of such bytes give (default: the file object's name, else "").  The command's own
    readers, binarisation, deskew and mapping give the same numbers as ``blockseg FILE``.  ``dpi``
    overrides the file's resolution (a file without one is taken as 300 dpi, with a
    BlocksegWarning); ``roi`` is the command's --roi (ValueError when it is inverted or lies wholly
    outside a page); ``deskew`` None straightens a page when its
    skew is sure and large enough (the command's default), True is --deskew, False --no-deskew;
    ``preprocess=False`` is --no-preprocess, ``crop=False`` --no-crop, ``max_pixels``
    --max-pixels.  Returns the pages in order, blocks and regions filled.  Raises
    FileNotFoundError (or another OSError) for a file that cannot be opened and BlocksegError, which
    holds the pages done, when the file or some page cannot be segmented.
    """
    if dpi is not None:
        dpi = _dpi(dpi)
    rect = None if roi is None else _rect(roi)
    limit = _max_pixels(max_pixels)
    if deskew is not None:
        deskew = bool(deskew)
    data = None
    if isinstance(path, (bytes, bytearray, memoryview)):
        data = path
    elif hasattr(path, "read"):
        data = path.read()
        if name is None and isinstance(getattr(path, "name", None), str):
            name = path.name
        if not isinstance(data, (bytes, bytearray)):
            raise TypeError(f"{name or 'the file object'} gave {type(data).__name__}, not bytes: open it in binary mode")
    if data is not None:
        name = "" if name is None else str(name)
        results, failures, x_dpi, y_dpi = _core.segment_image_bytes(data, name, dpi, rect, deskew, bool(preprocess),
                                                                           bool(crop), limit)
        path = name or "(image bytes)"
    else:
        path = os.fspath(path)
        if not isinstance(path, str):
            path = os.fsdecode(path)
        if path != "-":
            os.stat(path)  # FileNotFoundError, PermissionError, ... with the file's name
            if os.path.isdir(path):
                raise IsADirectoryError(21, "Is a directory", path)
        results, failures, x_dpi, y_dpi = _core.segment_file(path, dpi, rect, deskew, bool(preprocess), bool(crop),
                                                                    limit)
    pages = [Page._from_core(t) for t in results]
    if failures:
        raise BlocksegError(path, failures, pages)
    if pages and pages[0].dpi_from == "assumed":
        warnings.warn(f"{path}: no resolution in the file; assuming {DEFAULT_DPI} dpi (set it with dpi=)",
                      BlocksegWarning, stacklevel=2)
    elif pages and pages[0].dpi_from == "file" and 0 < y_dpi != x_dpi:
        warnings.warn(f"{path}: pixels are not square ({x_dpi} x {y_dpi} dpi); segmenting as if at {x_dpi} dpi in "
                      "both directions", BlocksegWarning, stacklevel=2)
    return pages


def binarise(image, dpi: int) -> np.ndarray:
    """Threshold a grey or colour page as the command does a page it reads from a file.

    ``image`` is a 2-D uint8 array of grey levels (0 black), a (rows, columns, 3) RGB or
    (rows, columns, 4) RGBA uint8 array, or a PIL image of mode "L", "RGB" or "RGBA"; ``dpi`` sets
    the threshold's window.  Returns a 2-D boolean array, True for ink, ready for segment().
    """
    dpi = _dpi(dpi)
    if _is_pil_image(image):
        if image.mode not in ("L", "RGB", "RGBA"):
            raise ValueError(f"binarise takes PIL images of mode 'L', 'RGB' or 'RGBA', not {image.mode!r}: "
                             "convert it first (image.convert('L'))")
        image = np.asarray(image)
    array = np.asarray(image)
    if array.dtype != np.uint8:
        raise ValueError(f"grey and colour pixels are 8-bit (numpy.uint8), not {array.dtype}")
    return _core.binarise(array, dpi)


def keep_page_buffers() -> None:
    """Set the C library's allocator as the blockseg command does for a run of many pages: keep
    the page buffers for reuse instead of giving them back to the kernel after every page (a process
    started with MALLOC_TRIM_THRESHOLD_ set low, as Dask's workers are, otherwise spends as long
    again on every page).  Affects the whole process; nothing where the C library has no such
    settings."""
    _core.keep_page_buffers()
