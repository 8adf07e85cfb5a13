"""blockseg: fast, exact page-layout segmentation for OCR.

Pages in (numpy arrays, PIL images, packed rows, image files), typed blocks in reading order out,
and documents (JSON, TSV, PAGE XML, hOCR, ALTO) written by the blockseg command's own writers.

    >>> import blockseg
    >>> page = blockseg.segment_file("scan.png")[0]
    >>> [(b.type, b.source) for b in page.blocks]
    >>> open("scan.page.xml", "w").write(page.to_page_xml())

Every call releases the interpreter's lock while it works, so threads segment pages side by side;
blockseg.dask runs collections on a Dask cluster.
"""

from . import _core
from ._pages import (BLOCK_TYPES, FORMATS, REGION_KINDS, TEXT_ROLES, Block, Deskew, Page, Rect, Region,
                     WorkingSize, document, utc_timestamp)
from ._segment import (DEFAULT_DPI, DEFAULT_MAX_PIXELS, BlocksegError, BlocksegWarning, binarise,
                       keep_page_buffers, segment, segment_file, segment_packed)

__version__ = _core.__version__

__all__ = [
    "BLOCK_TYPES", "FORMATS", "REGION_KINDS", "TEXT_ROLES", "DEFAULT_DPI", "DEFAULT_MAX_PIXELS",
    "Block", "BlocksegError", "BlocksegWarning", "Deskew", "Page", "Rect", "Region", "WorkingSize",
    "binarise", "document", "keep_page_buffers", "segment", "segment_file", "segment_packed", "utc_timestamp",
]
