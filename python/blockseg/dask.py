"""Segmenting collections of image files on a Dask distributed cluster.

    >>> from distributed import Client, LocalCluster
    >>> import blockseg.dask
    >>> client = Client(LocalCluster(n_workers=4, threads_per_worker=1))
    >>> pages = blockseg.dask.segment_files(client, paths, dpi=300)           # Page objects back
    >>> blockseg.dask.segment_files(client, paths, output_dir="out", format="page")  # like -o out/

The same code runs on a LocalCluster, an SSH cluster (distributed.SSHCluster) or a job-queue
cluster (dask_jobqueue): the files must be readable at the same paths on every worker, and with
output_dir the folder must be one the workers share.  Files go to the workers in chunks of
``chunk`` paths, each chunk one task, so that the scheduler's work per page stays small.
"""

from __future__ import annotations

import os
import tempfile
from typing import Iterable, List, Optional

try:
    from distributed import WorkerPlugin
except ImportError as e:  # pragma: no cover - depends on the installation
    raise ImportError("blockseg.dask needs Dask's distributed package (pip install 'blockseg[dask]', "
                      "or Debian's python3-distributed)") from e

from . import _core
from ._pages import FORMATS, document, utc_timestamp
from ._segment import BlocksegError, keep_page_buffers, segment_file

__all__ = ["KeepPageBuffers", "segment_files"]

_ERRORS = ("raise", "return")


class KeepPageBuffers(WorkerPlugin):
    """Sets each worker's allocator as the blockseg command sets its own (keep_page_buffers()).

    Dask starts its workers with MALLOC_TRIM_THRESHOLD_=65536, so that the C library gives every
    freed page buffer back to the kernel and maps it afresh for the next page, which doubles the time
    a page takes; the plugin keeps the buffers instead.  segment_files() registers it.
    """

    name = "blockseg-keep-page-buffers"

    def setup(self, worker) -> None:
        keep_page_buffers()


def _write_atomically(path: str, text: str) -> None:
    folder = os.path.dirname(path) or "."
    fd, temporary = tempfile.mkstemp(prefix=".blockseg-", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as out:
            out.write(text)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def _segment_chunk(paths: List[str], options: dict, output_dir: Optional[str], fmt: str, coords: str,
                   level: Optional[str], timestamp: str) -> list:
    """On a worker: each file of the chunk, its pages (or the paths of the documents written), or the
    exception that stopped it."""
    results = []
    for path in paths:
        failure = None
        try:
            pages = segment_file(path, **options)
        except BlocksegError as e:
            pages, failure = e.pages, e
        except OSError as e:
            pages, failure = [], e
        if output_dir is None:
            results.append(pages if failure is None else failure)
            continue
        written = []
        for page in pages:
            name = os.path.join(output_dir, _core.output_name(path, page.page, page.pages, fmt))
            _write_atomically(name, document([page], fmt, coords, timestamp, level))
            written.append(name)
        results.append(written if failure is None else failure)
    return results


def _check_outputs(paths: List[str]) -> None:
    stems = {}
    for path in paths:
        stem = _core.output_name(path, 1, 1, "json")
        if stem in stems:
            raise ValueError(f"{path} and {stems[stem]} would write the same output files in output_dir")
        stems[stem] = path


def segment_files(client, paths: Iterable, chunk: int = 25, *, output_dir=None, format: str = "json",
                  coords: str = "source", level: Optional[str] = None, errors: str = "raise",
                  keep_buffers: bool = True, **options) -> list:
    """Segment image files on the workers of ``client`` (a distributed.Client).

    ``options`` are those of blockseg.segment_file (dpi, roi, deskew, max_pixels).  Returns one
    entry per path, in order: the file's list of Page objects or, with ``output_dir``, the list of
    documents written there, named as the blockseg command names them with ``-o DIR/`` (one
    document per page, of ``format`` in ``coords`` at ``level``, the command's --level).  A file that fails raises its BlocksegError (or
    OSError) once every chunk is done; with ``errors="return"`` its entry is that exception instead.
    With output_dir the pages of a file that were done are written all the same.  ``keep_buffers``
    registers the KeepPageBuffers plugin on the cluster (keep_buffers=False leaves the workers'
    allocator as Dask set it).
    """
    paths = [os.fspath(p) for p in paths]
    if chunk < 1:
        raise ValueError(f"chunk must be at least 1, not {chunk}")
    if errors not in _ERRORS:
        raise ValueError(f"errors is 'raise' or 'return', not {errors!r}")
    if format not in FORMATS:
        raise ValueError(f"unknown format {format!r} ({', '.join(FORMATS)})")
    if level not in (None, "blocks", "regions"):
        raise ValueError(f"level is 'blocks' or 'regions', not {level!r}")
    if coords not in ("source", "working"):
        raise ValueError(f"coords is 'source' or 'working', not {coords!r}")
    if output_dir is not None:
        output_dir = os.path.abspath(os.fspath(output_dir))
        os.makedirs(output_dir, exist_ok=True)
        _check_outputs(paths)
    if keep_buffers:
        client.register_worker_plugin(KeepPageBuffers(), name=KeepPageBuffers.name)
    timestamp = utc_timestamp()  # one time for the whole run, as the command's
    chunks = [paths[i:i + chunk] for i in range(0, len(paths), chunk)]
    futures = client.map(_segment_chunk, chunks, options=options, output_dir=output_dir, fmt=format,
                         coords=coords, level=level, timestamp=timestamp, pure=False)
    results = [entry for part in client.gather(futures) for entry in part]
    if errors == "raise":
        for entry in results:
            if isinstance(entry, Exception):
                raise entry
    return results
