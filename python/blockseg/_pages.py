"""Pages and blocks as plain Python values, and their documents through the command's writers."""

from __future__ import annotations

import os
import re
import struct
import time
from typing import NamedTuple, Optional, Sequence

from . import _core

#: Names of the library's block types, by type code.
BLOCK_TYPES = _core.BLOCK_TYPE_NAMES
#: Where a page's resolution came from.
DPI_FROM = ("file", "option", "assumed")
#: What a region holds.
REGION_KINDS = ("text", "vertical_text", "figure", "drawing")
#: What a text region is to its page.
TEXT_ROLES = ("paragraph", "heading", "caption")
#: Output formats of documents, as the command's --format names them.
FORMATS = ("json", "tsv", "page", "hocr", "alto")

_RECORD = struct.Struct("=%di" % _core.BLOCK_RECORD_INTS)


class Rect(NamedTuple):
    """An inclusive rectangle in pixels: ``right - left + 1`` pixels wide."""

    left: int
    top: int
    right: int
    bottom: int


class WorkingSize(NamedTuple):
    """The size of the library's working image (about 100 pixels per inch)."""

    width: int
    height: int


class Block(NamedTuple):
    """One block of a page, in reading order.

    ``type`` is the type's name (``hbands``: lines of text, ``vbands``: vertical text,
    ``fine_strokes``: drawings, ``irregular``: pictures), ``type_code`` the library's code 0 to 3;
    ``source`` is the block in pixels of the page, ``working`` in pixels of the working image.
    """

    order: int
    type: str
    type_code: int
    source: Rect
    working: Rect


class Region(NamedTuple):
    """A region a reader sees (a paragraph, a column piece, a figure), made of whole blocks.

    ``kind`` is one of REGION_KINDS, ``role`` one of TEXT_ROLES, ``blocks`` the reading-order
    numbers of its blocks.
    """

    order: int
    kind: str
    role: str
    source: Rect
    working: Rect
    blocks: tuple


class Deskew(NamedTuple):
    """The straightening of a page segmented with ``deskew=True``, in degrees clockwise."""

    angle: float  # how far the page was turned before segmenting (0: not turned)
    estimate: float  # the skew found
    confidence: float  # its confidence


def _block_from_record(record: Sequence[int]) -> Block:
    code = record[1]
    name = BLOCK_TYPES[code] if 0 <= code < len(BLOCK_TYPES) else "unknown"
    return Block(record[0], name, code, Rect(*record[6:10]), Rect(*record[2:6]))


class Page:
    """A segmented page: its size and resolution, its blocks in reading order and its regions.

    Attributes: ``file`` (the path, "" for a page from memory), ``page`` and ``pages`` (its number
    in the file and the file's page count), ``width`` and ``height`` (pixels), ``dpi`` and
    ``dpi_from`` ("file", "option" or "assumed"), ``working`` (the working image's size), ``roi``
    (the rectangle of interest or None), ``deskew`` (a Deskew or None), ``preprocessing`` (the
    names of the steps that changed the page before it was segmented, in order: "inverted", ...),
    ``blocks`` (a list of
    Block) and ``regions`` (a list of Region; empty unless asked for with level="regions" or read
    with segment_file).  Pages compare equal when all of these are equal, and pickle.
    """

    __slots__ = ("file", "page", "pages", "width", "height", "dpi", "dpi_from", "working", "roi", "deskew",
                 "preprocessing", "regions", "_blocks", "_records")

    def __init__(self, *, width: int, height: int, dpi: int, working: Sequence[int], blocks: Sequence[Block] = (),
                 regions: Sequence[Region] = (), file: str = "", page: int = 1, pages: int = 1,
                 dpi_from: str = "option", roi: Optional[Sequence[int]] = None, deskew: Optional[Deskew] = None,
                 preprocessing: Sequence[str] = ()):
        self.file = file
        self.page = page
        self.pages = pages
        self.width = width
        self.height = height
        self.dpi = dpi
        self.dpi_from = dpi_from
        self.working = WorkingSize(*working)
        self.roi = None if roi is None else Rect(*roi)
        self.deskew = None if deskew is None else Deskew(*deskew)
        self.preprocessing = tuple(preprocessing)
        self.regions = list(regions)
        self._blocks = list(blocks)
        self._records = None

    @classmethod
    def _from_core(cls, t: tuple) -> "Page":
        # (file, page, pages, width, height, dpi, dpi_from, working width, working height, roi,
        #  deskew, block records, regions, preprocessing) as _core returns it; blocks are unpacked
        #  when first read.
        page = cls.__new__(cls)
        page.file, page.page, page.pages, page.width, page.height, page.dpi = t[0:6]
        page.dpi_from = DPI_FROM[t[6]]
        page.working = WorkingSize(t[7], t[8])
        page.roi = None if t[9] is None else Rect(*t[9])
        page.deskew = None if t[10] is None else Deskew(*t[10])
        page._records = t[11]
        page._blocks = None
        page.regions = [Region(r[0], REGION_KINDS[r[1]], TEXT_ROLES[r[2]], Rect(*r[3]), Rect(*r[4]), r[5])
                        for r in t[12]]
        page.preprocessing = tuple(t[13])
        return page

    @property
    def blocks(self) -> list:
        """The blocks in reading order (a list of Block)."""
        if self._blocks is None:
            self._blocks = [_block_from_record(r) for r in _RECORD.iter_unpack(self._records)]
            self._records = None
        return self._blocks

    @blocks.setter
    def blocks(self, blocks: Sequence[Block]) -> None:
        self._blocks = list(blocks)
        self._records = None

    def _to_core(self) -> tuple:
        if self._records is not None:
            records = self._records
        else:
            records = b"".join(_RECORD.pack(b.order, b.type_code, *b.working, *b.source) for b in self._blocks)
        regions = [(r.order, REGION_KINDS.index(r.kind), TEXT_ROLES.index(r.role), tuple(r.source),
                    tuple(r.working), tuple(r.blocks)) for r in self.regions]
        return (self.file, self.page, self.pages, self.width, self.height, self.dpi, DPI_FROM.index(self.dpi_from),
                self.working.width, self.working.height, None if self.roi is None else tuple(self.roi),
                None if self.deskew is None else tuple(self.deskew), records, regions, tuple(self.preprocessing))

    def _state(self) -> dict:
        return {name: getattr(self, name) for name in
                ("file", "page", "pages", "width", "height", "dpi", "dpi_from", "working", "roi", "deskew",
                 "preprocessing", "blocks", "regions")}

    def __reduce__(self):
        # Pickled as the compact record _core gives (the blocks as packed integers), so that pages
        # travel cheaply between processes.
        return (_rebuild_page, (self._to_core(),))

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Page):
            return NotImplemented
        return self._state() == other._state()

    __hash__ = None  # pages are mutable

    def __repr__(self) -> str:
        where = f"{self.file!r} page {self.page}/{self.pages}, " if self.file else ""
        return (f"<blockseg.Page {where}{self.width} x {self.height} at {self.dpi} dpi, "
                f"{len(self.blocks)} blocks, {len(self.regions)} regions>")

    def to_json(self, coords: str = "source", level: Optional[str] = None,
                timestamp: Optional[str] = None) -> str:
        """The page as the command's JSON (one pretty-printed object), byte for byte."""
        return document([self], "json", coords, timestamp, level)

    def to_tsv(self, coords: str = "source", level: Optional[str] = None,
               timestamp: Optional[str] = None) -> str:
        """The page as the command's TSV: a header line and one line per block (or region)."""
        return document([self], "tsv", coords, timestamp, level)

    def to_page_xml(self, coords: str = "source", level: Optional[str] = None,
                    timestamp: Optional[str] = None) -> str:
        """The page as the command's PAGE XML (2019-07-15 schema), always in the scan's pixels whatever
        ``coords`` says: PAGE points refer to the image that imageFilename names."""
        return document([self], "page", coords, timestamp, level)

    def to_hocr(self, coords: str = "source", level: Optional[str] = None,
                timestamp: Optional[str] = None) -> str:
        """The page as the command's hOCR document."""
        return document([self], "hocr", coords, timestamp, level)

    def to_alto(self, coords: str = "source", level: Optional[str] = None,
                timestamp: Optional[str] = None) -> str:
        """The page as the command's ALTO document."""
        return document([self], "alto", coords, timestamp, level)


def _rebuild_page(record: tuple) -> Page:
    return Page._from_core(record)


_EPOCH = re.compile(r"\s*[+-]?[0-9]+")


def utc_timestamp() -> str:
    """The time the command writes into documents: SOURCE_DATE_EPOCH when it is set, else now (UTC)."""
    t = time.time()
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is not None and _EPOCH.fullmatch(epoch) and int(epoch) >= 0:
        t = int(epoch)
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(t))


def document(pages: Sequence[Page], format: str = "json", coords: str = "source",
             timestamp: Optional[str] = None, level: Optional[str] = None) -> str:
    """The pages as one document of ``format`` (json, tsv, page, hocr or alto), exactly as the
    command writes it for the same pages: one page gives what ``blockseg -o FILE`` writes, several
    what it writes to one file or standard output (JSON Lines for json).  ``coords`` is "source"
    (pixels of the page) or "working"; ``level`` is the command's --level ("blocks" or "regions";
    None: the format's default); ``timestamp`` (ISO 8601, UTC) defaults to utc_timestamp().
    PAGE XML holds one page.

    A page segmented without its regions (segment() with level="blocks") is written at the blocks
    level unless level says otherwise, so that its document holds its blocks; level="regions" is
    refused for it.
    """
    pages = list(pages)
    if not pages:
        raise ValueError("a document needs at least one page")
    if level is not None and level not in ("blocks", "regions"):
        raise ValueError(f"level is 'blocks' or 'regions', not {level!r}")
    without_regions = [p for p in pages if p.blocks and not p.regions]
    if without_regions and level == "regions":
        raise ValueError(f"{without_regions[0]!r} was segmented without its regions: segment it with "
                         "level='regions' (segment_file always fills them) or write level='blocks'")
    if without_regions and level is None:
        level = "blocks"
    return _core.render(format, [p._to_core() for p in pages], coords, level or "",
                        utc_timestamp() if timestamp is None else timestamp, len(pages))
